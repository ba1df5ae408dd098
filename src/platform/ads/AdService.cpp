/*
 * Holds the process's one ad service and the option for where events are raised. Shared fills an
 * empty slot on demand, and UseShared destroys the service it replaces, which ends references
 * taken from Shared.
 */
#include "platform/ads/AdService.h"

#include "platform/ads/SimulatedAdNetwork.h"

#include <atomic>

namespace {
// Atomic because a network's own thread reads it while the main thread may set it.
std::atomic<bool> g_mainThreadEvents{false};
std::unique_ptr<AdService>& Slot() {
    static std::unique_ptr<AdService> shared;
    return shared;
}
}  // namespace

void AdService::SetRaiseAdEventsOnMainThread(bool on) { g_mainThreadEvents = on; }
bool AdService::RaiseAdEventsOnMainThread() { return g_mainThreadEvents; }

AdService& AdService::Shared() {
    if (!Slot()) Slot() = std::make_unique<SimulatedAdNetwork>(AdNetworkSettings{});
    return *Slot();
}

void AdService::UseShared(std::unique_ptr<AdService> service) { Slot() = std::move(service); }
