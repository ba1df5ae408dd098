#pragma once
// A headless engine whose result panel loads interstitials one after another, as a long session
// does one level end after another: a new load a few frames after each ad arrives, a retry after
// each failure (the panel's own). The network answers on the engine's clock, as in the game, on the
// delivery the caller names; a fifth of the loads fail and a fifth of the rest go unfilled. Shared
// by the ad_loads bench group and sundown_alloc_tests.
//
// Opens the shared preference store and analytics in `dataDir` and installs the network as the
// shared ad service; puts all three back when it goes.
#include "flow/CowboyWinLosePanel.h"
#include "platform/Engine.h"
#include "platform/Preferences.h"
#include "platform/SceneObject.h"
#include "platform/ads/AdNetworkClock.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/analytics/Analytics.h"

#include <filesystem>
#include <memory>
#include <optional>

class AdReloader : public Component {
    SUNDOWN_COMPONENT(AdReloader)
public:
    CowboyWinLosePanel* panel = nullptr;
    int filled = 0, failed = 0;  // loads that brought an ad, loads that failed and were retried
    void Update() override {
        const bool ready = panel->InterstitialReady();
        if (ready && !wasReady) ++filled;
        if (panel->LoadRetryCount() > retries) ++failed;
        retries = panel->LoadRetryCount();
        wasReady = ready;
        if (ready && ++framesReady >= 5) {
            framesReady = 0;
            panel->TestLoadInterstitial();  // drops the ad it has and loads the next
        }
    }

private:
    bool wasReady = false;
    int retries = 0, framesReady = 0;
};

class AdLoadRun {
public:
    AdLoadRun(AdDelivery::Mode mode, bool mainThreadOption, const std::filesystem::path& dataDir) {
        Preferences::OpenShared(dataDir);
        Analytics::OpenShared(dataDir);
        AdService::SetRaiseAdEventsOnMainThread(mainThreadOption);
        AdNetworkSettings settings;
        settings.initLatencySeconds = 0.05f;
        settings.loadLatencySeconds = 0.1f;
        settings.failureRate = 0.2f;
        settings.fillRate = 0.8f;
        engine.emplace();
        Scene& scene = engine->CreateScene("AdLoads", 1);
        engine->SetActiveScene(scene);
        auto network = std::make_unique<SimulatedAdNetwork>(settings, mode, AdDelivery::Clock::Fed);
        engine->Module<AdNetworkClock>().Follow(network->ClockFeed());
        AdService::UseShared(std::move(network));
        SceneObject* flow = scene.CreateObject("LevelFlow");
        engine->BeginActivationBatch();
        auto* panel = flow->AddComponent<CowboyWinLosePanel>();
        panel->enableAutomaticCollisionRelay = false;
        panel->retryLoadDelaySeconds = 0.1f;
        panel->maxLoadRetries = 1 << 20;
        reloader = flow->AddComponent<AdReloader>();
        reloader->panel = panel;
        engine->EndActivationBatch();
    }
    ~AdLoadRun() {
        engine.reset();  // the panel goes before the services it talks to
        AdService::UseShared(nullptr);
        AdService::SetRaiseAdEventsOnMainThread(false);
        Analytics::CloseShared();
        Preferences::CloseShared();
    }
    AdLoadRun(const AdLoadRun&) = delete;
    AdLoadRun& operator=(const AdLoadRun&) = delete;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(1.0f / 60.0f);
    }
    int filled() const { return reloader->filled; }
    int failed() const { return reloader->failed; }

private:
    std::optional<Engine> engine;
    AdReloader* reloader = nullptr;
};
