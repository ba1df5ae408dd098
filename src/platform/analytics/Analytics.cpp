/*
 * Keeps the process's one analytics service in a function-local static. Replacing or closing it
 * destroys the old one, so a reference from Shared must not be held across those calls; after
 * CloseShared, Shared makes a new log.
 */
#include "platform/analytics/Analytics.h"

#include "platform/DataDir.h"
#include "platform/analytics/AnalyticsLog.h"

namespace {
std::unique_ptr<Analytics>& Slot() {
    static std::unique_ptr<Analytics> shared;
    return shared;
}
}  // namespace

Analytics& Analytics::Shared() {
    if (!Slot()) Slot() = std::make_unique<AnalyticsLog>(DataDir::Path());
    return *Slot();
}

Analytics& Analytics::OpenShared(const std::filesystem::path& dir) {
    Slot() = std::make_unique<AnalyticsLog>(dir);
    return *Slot();
}

void Analytics::UseShared(std::unique_ptr<Analytics> service) { Slot() = std::move(service); }

void Analytics::CloseShared() { Slot().reset(); }
