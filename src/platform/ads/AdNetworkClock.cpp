#include "platform/ads/AdNetworkClock.h"

void AdNetworkClock::Follow(std::function<void(double)> feed) {
    if (!feed) return;
    feed(engine_->clock().realtimeExact());  // delays asked for before the first frame count from here
    feeds_.push_back(std::move(feed));
}

void AdNetworkClock::PollInput() {
    const double now = engine_->clock().realtimeExact();
    for (const auto& feed : feeds_) feed(now);
}
