#pragma once
// The game's own ad network, standing in for a paid one behind the same AdService interface. It
// behaves as a real network does: answers come after a latency, loads fail or go unfilled at the
// configured rates (content/ads.json), with the errors a network reports ("No fill.", "Network
// error.", an ad-unit id of the wrong form), and a shown ad raises opened, impression and paid as it
// covers the screen and closed once the player closes it. Showing puts the interstitial card on
// screen through the presenter (the engine's InterstitialCard); without one, Show fails to open.
//
// Outcomes come from the network's own seeded random numbers, drawn on the main thread when a load
// or show is asked for, so the same seed and the same calls give the same outcomes. Tests script
// outcomes through the rates (fillRate 1 and failureRate 0: every load fills; failureRate 1: every
// load fails with "Network error.").
//
// Where the answers run: AdDelivery.h. Calls are made on the main thread. Ads may outlive the
// network; they then do nothing.
#include "platform/ads/AdDelivery.h"
#include "platform/ads/AdNetworkSettings.h"
#include "platform/ads/AdPresenter.h"
#include "platform/ads/AdService.h"

#include <functional>
#include <memory>
#include <random>

class SimulatedAdNetwork : public AdService {
public:
    // With AdDelivery::Clock::Fed, its latencies count the time given to AdvanceClock (the game
    // feeds it the engine's real-time clock through AdNetworkClock).
    explicit SimulatedAdNetwork(AdNetworkSettings settings, AdDelivery::Mode mode = AdDelivery::DefaultMode(),
                                AdDelivery::Clock clock = AdDelivery::Clock::Wall);
    ~SimulatedAdNetwork() override;

    // See AdDelivery::AdvanceTo. Main thread.
    void AdvanceClock(double seconds);
    // The same as a call that may outlive the network (then it does nothing).
    std::function<void(double)> ClockFeed() const;

    void Initialize(InitializeDone done) override;
    PendingAdLoad LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                   LoadDone done) override;

    // Not owned; null: no screen, so shows fail.
    void SetPresenter(AdPresenter* presenter);
    const AdNetworkSettings& settings() const;
    void SetSettings(const AdNetworkSettings& s);  // also reseeds

    // The form of an ad-unit id: "ca-app-pub-" digits "/" digits.
    static bool IsAdUnitId(const std::string& id);

private:
    class Ad;
    struct Core;
    std::shared_ptr<Core> core_;
};
