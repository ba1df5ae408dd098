// When a win or a loss owes an interstitial, and the ad unit's life: loads, retries, shows, the
// action after the ad, and the hand-over of every ad answer to the main thread. The ad service is a
// scripted double behind the game's own interface; every answer is given by the test.
#include "FlowWorld.h"
#include "flow/LevelProgress.h"
#include "input/DragInput.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/ui/Text.h"
#include "race/RaceTimer.h"

#include <thread>

namespace {

class Interstitial : public FlowWorld {
protected:
    void SetUp() override {
        FlowWorld::SetUp();
        Levels(3);
        ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
    }
    // A quick panel: short waits, no automatic show unless asked.
    template <typename Setup>
    Rig Quick(Setup&& more) {
        return MakePanel([&](CowboyWinLosePanel& p) {
            p.delayLosePanel = false;
            p.delayBeforeReview = 0;
            p.autoShowInterstitialOnEndPanel = false;
            p.initializeMobileAdsInThisScript = false;
            p.loadInterstitialOnStart = false;
            more(p);
        });
    }
    Rig Quick() {
        return Quick([](CowboyWinLosePanel&) {});
    }
};

// Wins and losses in a row, a fresh level scene for each, as the game plays them.
TEST_F(Interstitial, EveryNthWinOrLossOwesAnAd) {
    struct Case {
        const char* name;
        bool wins;
        int interval;
        bool onceOnly, review;
        std::vector<bool> owed;  // per level end
    };
    const Case cases[] = {
        {"defaults: review on win 1, then every 2nd", true, 2, false, true, {false, true, false, true}},
        {"review off, every win", true, 1, false, false, {true, true, true}},
        {"interval 0 counts as 1", true, 0, false, true, {false, true, true}},
        {"losses every 2nd", false, 2, false, true, {false, true, false, true}},
        {"once-only losses from the 3rd", false, 3, true, true, {false, false, true, false, false}},
        {"once-only wins from the 2nd", true, 2, true, true, {false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs().DeleteAll();
        for (std::size_t i = 0; i < c.owed.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "level end " << i + 1);
            ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
            Rig r = Quick([&](CowboyWinLosePanel& p) {
                p.winsBetweenInterstitial = p.lossesBetweenInterstitial = c.interval;
                p.onlyShowWinInterstitialOnce = p.onlyShowLossInterstitialOnce = c.onceOnly;
                p.enableGooglePlayReview = c.review;
            });
            Frames(1);
            if (c.wins) r.panel->ShowWinPanel();
            else r.panel->ShowLosePanel();
            Frames(2);
            EXPECT_EQ(r.panel->PendingInterstitial(), c.owed[i]);
        }
        EXPECT_EQ(Prefs().GetInt(c.wins ? "Cowboy_CompletedLevels" : "Cowboy_PlayerLosses", 0),
                  static_cast<int>(c.owed.size()));
        EXPECT_EQ(Prefs().GetInt("Cowboy_ReviewRequested", 0), c.wins && c.review ? 1 : 0);
        if (c.onceOnly) {
            EXPECT_EQ(Prefs().GetInt(
                          c.wins ? "Cowboy_WinInterstitialShownOnce" : "Cowboy_LossInterstitialShownOnce", 0),
                      1);
        }
    }
    // The reset command starts the counts over.
    ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
    Quick().panel->ResetReviewAndAdCounters();
    for (const char* key : {"Cowboy_CompletedLevels", "Cowboy_PlayerLosses", "Cowboy_ReviewRequested",
                            "Cowboy_WinInterstitialShownOnce", "Cowboy_LossInterstitialShownOnce"})
        EXPECT_FALSE(Prefs().HasKey(key)) << key;
}

// The owed ad on the way to the next scene: shown, then the scene; or the scene at once.
TEST_F(Interstitial, AnOwedAdShowsBeforeTheSceneChangeOrIsSkipped) {
    struct Case {
        const char* name;
        bool adsOn;
        bool loaded;
        bool failToOpen;
        bool adShown;
    };
    const Case cases[] = {
        {"loaded: shown, the scene after it closes", true, true, false, true},
        {"fails to open: the scene loads all the same", true, true, true, true},
        {"not loaded in time: the scene without it", true, false, false, false},
        {"remote switch off: the scene at once", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs().DeleteAll();
        Prefs().SetInt("Cowboy_ReviewRequested", 1);
        ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
        ads->loads.clear();
        Rig r = Quick([&](CowboyWinLosePanel& p) {
            p.winsBetweenInterstitial = 1;
            p.adsEnabledIfRemoteCheckFails = c.adsOn;
            p.loadInterstitialOnStart = true;
            p.maxWaitForInterstitialReady = 0.5f;
        });
        Frames(1);
        ASSERT_EQ(ads->loads.size(), 1u);
        std::shared_ptr<ScriptedAd> ad;
        if (c.loaded) ad = ads->Fill();
        Frames(1);
        EXPECT_EQ(r.panel->InterstitialReady(), c.loaded);
        r.panel->ShowWinPanel();
        Frames(1);
        ASSERT_TRUE(r.panel->PendingInterstitial());
        r.next->onClick.Invoke();
        EXPECT_EQ(Time::timeScale(), 1.0f);  // before any ad
        Seconds(0.6f);
        if (!c.adShown) {
            EXPECT_EQ(Scenes().ActiveSceneName(), "L2");
            if (ad) {
                EXPECT_EQ(ad->shows, 0);
            }
            continue;
        }
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad->shows, 1);
        EXPECT_TRUE(r.panel->InterstitialIsShowing());
        EXPECT_EQ(Scenes().ActiveSceneName(), "L1");  // waits for the ad
        // The ad answers from the ad service's own thread; the panel acts at its next Update.
        std::thread([&] {
            if (c.failToOpen)
                ad->OnAdFullScreenContentFailed.Raise(AdError{AdError::kInternal, "Cannot open."});
            else ad->OnAdFullScreenContentClosed.Raise();
        }).join();
        EXPECT_TRUE(r.panel->InterstitialIsShowing());
        const int loadsBefore = ads->loadCount;
        Frames(1);
        EXPECT_EQ(Scenes().ActiveSceneName(), "L2");
        EXPECT_TRUE(ad->destroyed);
        EXPECT_EQ(ads->loadCount, loadsBefore + 1);  // the next ad loads at once
    }
}

TEST_F(Interstitial, AnAdShownOnThePanelIsNotShownAgainAndTheNextLoadsAfterItCloses) {
    Prefs().SetInt("Cowboy_ReviewRequested", 1);
    Rig r = Quick([](CowboyWinLosePanel& p) {
        p.winsBetweenInterstitial = 1;
        p.autoShowInterstitialOnEndPanel = true;
        p.delayBeforeWinInterstitial = 0.2f;
        p.loadInterstitialOnStart = true;
    });
    Frames(1);
    std::shared_ptr<ScriptedAd> ad = ads->Fill();
    Frames(1);
    r.panel->ShowWinPanel();
    Seconds(0.4f);  // paused, real time runs
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(ad->shows, 1);
    ad->OnAdFullScreenContentClosed.Raise();
    Frames(1);
    EXPECT_EQ(ads->loads.size(), 1u);  // reloaded at the following Update
    r.next->onClick.Invoke();
    Frames(1);
    EXPECT_EQ(Scenes().ActiveSceneName(), "L2");
    EXPECT_EQ(ad->shows, 1);
}

TEST_F(Interstitial, FailedLoadsRetryUpToTheLimitAndAnEmptyAnswerIsNotRetried) {
    LogCapture log;
    Rig r = Quick([](CowboyWinLosePanel& p) {
        p.maxLoadRetries = 2;
        p.retryLoadDelaySeconds = 0.5f;
    });
    Time::SetTimeScale(0);  // the retry delay counts real time
    r.panel->TestLoadInterstitial();
    r.panel->TestLoadInterstitial();  // outstanding: ignored
    EXPECT_EQ(ads->loadCount, 1);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_EQ(ads->loads.size(), 1u);
        ads->Fail("No fill.");
        Frames(1);
        EXPECT_EQ(r.panel->LoadRetryCount(), std::min(attempt, 2));
        Seconds(0.6f);
    }
    EXPECT_EQ(ads->loadCount, 3);  // the first load and two retries
    EXPECT_TRUE(ads->loads.empty());
    EXPECT_EQ(Lines(log, "Interstitial failed to load: No fill."), 3u);
    EXPECT_EQ(Lines(log, "Retrying interstitial load (2/2) in 0.5s."), 1u);

    // A success clears the count; an answer with neither ad nor error leaves the unit idle.
    r.panel->TestLoadInterstitial();
    std::shared_ptr<ScriptedAd> first = ads->Fill();
    Frames(1);
    EXPECT_EQ(r.panel->LoadRetryCount(), 0);
    EXPECT_TRUE(r.panel->InterstitialReady());
    r.panel->TestLoadInterstitial();  // replaces the loaded ad
    EXPECT_TRUE(first->destroyed);
    ads->Answer(nullptr, std::nullopt);
    Frames(1);
    EXPECT_EQ(Lines(log, "Interstitial load callback returned null ad."), 1u);
    Seconds(1);
    EXPECT_FALSE(r.panel->InterstitialIsLoading());
    EXPECT_TRUE(ads->loads.empty());

    // Not ready: the show is refused with a warning.
    r.panel->TestShowInterstitial();
    EXPECT_EQ(Lines(log, "Tried to show interstitial but it is not ready. Reason: manual test"), 1u);
}

TEST_F(Interstitial, AnUnusedAdUnitNeverLoads) {
    for (const char* id : {"", "unused"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
        LogCapture log;
        Rig r = Quick([&](CowboyWinLosePanel& p) {
            p.androidInterstitialAdUnitId = id;
            p.loadInterstitialOnStart = true;
        });
        Frames(1);
        r.panel->TestLoadInterstitial();
        EXPECT_EQ(ads->loadCount, 0);
        EXPECT_EQ(Lines(log, "Interstitial not loaded: ad unit id is empty or unused."), 2u);
        EXPECT_FALSE(r.panel->InterstitialReady());
    }
}

// The panel starts the ad service itself and loads its first ad from the completion, which may
// arrive on any thread.
TEST_F(Interstitial, TheFirstLoadFollowsTheServicesInitialisation) {
    Rig r = MakePanel([](CowboyWinLosePanel&) {});
    Frames(1);
    ASSERT_EQ(ads->inits.size(), 1u);
    EXPECT_EQ(ads->loadCount, 0);
    std::thread([&] { ads->inits[0](AdInitializationStatus{}); }).join();
    EXPECT_EQ(ads->loadCount, 0);
    Frames(1);
    EXPECT_EQ(ads->loadCount, 1);
    EXPECT_TRUE(r.panel->InterstitialIsLoading());
    std::thread([&] { ads->Fill(); }).join();
    EXPECT_FALSE(r.panel->InterstitialReady());
    Frames(1);
    EXPECT_TRUE(r.panel->InterstitialReady());
    EXPECT_EQ(analyticsEvents.size(), 1u);
    EXPECT_EQ(analyticsEvents[0].name, "started");
    EXPECT_EQ(analyticsEvents[0].level, 1);
}

// The score is the run's time: scaled seconds from the first rider input to the level's end.
TEST_F(Interstitial, ForcedEndsReportTheFinishedGameWithTheRunTime) {
    Prefs().SetInt(LevelProgress::KEY, 2);
    RaceTimer* timer = nullptr;
    Text* line = nullptr;
    Rig r = Quick([&](CowboyWinLosePanel& p) {
        timer = p.raceTimer = p.gameObject().AddComponent<RaceTimer>();
        line = p.timeText = engine->ActiveScene().CreateObject("Time")->AddComponent<Text>();
    });
    DragInput::OnSwipe.Raise(SwipeDirection::Tap);
    Frames(61);
    analyticsEvents.clear();  // the level's start
    r.panel->ForceWin();
    ASSERT_EQ(analyticsEvents.size(), 1u);
    EXPECT_EQ(analyticsEvents[0].name, "finished");
    EXPECT_TRUE(analyticsEvents[0].complete);
    EXPECT_NEAR(analyticsEvents[0].score, 1.0f, 1e-4);
    EXPECT_EQ(analyticsEvents[0].score, timer->RunTime());
    EXPECT_EQ(analyticsEvents[0].level, 2);  // the saved level, read before the win moved it on
    EXPECT_TRUE(line->text.starts_with("Time 1.00 s")) << line->text;
    r.panel->ForceLose();
    ASSERT_EQ(analyticsEvents.size(), 2u);
    EXPECT_FALSE(analyticsEvents[1].complete);
    EXPECT_EQ(analyticsEvents[1].score, timer->RunTime());  // the clock stopped at the win
}

}  // namespace
