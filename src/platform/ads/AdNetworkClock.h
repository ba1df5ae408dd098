#pragma once
// Feeds the engine's real-time clock to simulated ad networks at the start of every frame, before
// the main-thread hand-over runs, so their latencies count the same time as the game's real-time
// waits: wall time in a window, the fixed frame steps in a headless run.
//
//   auto network = std::make_unique<SimulatedAdNetwork>(settings, mode, AdDelivery::Clock::Fed);
//   engine.Module<AdNetworkClock>().Follow(network->ClockFeed());
//
// Main thread only. A feed whose network has gone does nothing.
#include "platform/Engine.h"

#include <functional>
#include <vector>

class AdNetworkClock : public EngineModule {
public:
    explicit AdNetworkClock(Engine& engine) : engine_(&engine) {}

    void Follow(std::function<void(double)> feed);
    void PollInput() override;

private:
    Engine* engine_;
    std::vector<std::function<void(double)>> feeds_;
};
