// Saved progress, the boot splash and the result panel's level end: which level the store leads
// to, how the splash waits, what ends a level (and only once), the lose delay on real time, the
// panel's contents and the scene Restart and Next load.
#include "FlowWorld.h"
#include "flow/AdMobSplashLoader.h"
#include "flow/CowboyFinishLineCollisionRelay.h"
#include "flow/LevelProgress.h"
#include "flow/MainThreadQueue.h"
#include "flow/SplashScreen.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/UiImage.h"
#include "rider/AnimalController.h"
#include "rider/AnimalHealth.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

using Flow = FlowWorld;

// Runs a callback after the frame's timed sequences have resumed.
struct AfterSequences : Component {
    SUNDOWN_COMPONENT(AfterSequences)
    std::function<void()> call;
    // The component is added before its callback is assigned, so an empty function has to be
    // tolerated.
    void LateUpdate() override {
        if (call) call();
    }
};

// ---------------------------------------------------------------------------------------------
// LevelProgress

TEST_F(Flow, TheStoredLevelIsValidatedAgainstTheBuildOrder) {
    // An empty stored value means the key is absent. The -99 in the trace below only labels that
    // case.
    struct Case {
        int scenes;
        std::optional<int> stored;
        int expected;
    };
    // A stored level counts only from 1 to scenes - 1, as index 0 is the boot scene. With 6
    // scenes, 5 is kept, while 6, 0 and -4 fall back to 1. With a single scene there is no level
    // 1, so the answer is 0 even for a stored 3.
    const Case cases[] = {
        {6, std::nullopt, 1}, {6, 3, 3}, {6, 5, 5}, {6, 0, 1}, {6, -4, 1}, {6, 6, 1}, {2, 1, 1},
        {1, std::nullopt, 0}, {1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scenes << " scenes, stored " << c.stored.value_or(-99));
        // Cases differ in scene count, so files left by a larger case must not remain for a
        // smaller one.
        std::filesystem::remove_all(dir / "content");
        Levels(c.scenes);
        // The preferences outlast a loop pass; without this the case with nothing stored would
        // read the previous case's level.
        Prefs().DeleteKey(LevelProgress::KEY);
        if (c.stored) Prefs().SetInt(LevelProgress::KEY, *c.stored);
        EXPECT_EQ(LevelProgress::GetLastUnlockedLevel(), c.expected);
        EXPECT_EQ(LevelProgress::GetLevelToLoadAfterSplash(), c.expected);
    }
}

TEST_F(Flow, CompletingALevelSavesTheNextOneAndWrapsToTheFirst) {
    struct Case {
        int scenes;
        std::string active;  // a scene of the build order L0..Ln-1, or "Extra" outside it
        int expected;
    };
    // The next index is the active one plus one: L3 gives 4. L5 of 6 would give 6, which is past
    // the end, so it wraps to 1. A scene outside the build order has no index to advance from and
    // also gives 1.
    const Case cases[] = {
        {6, "L3", 4}, {6, "L1", 2}, {6, "L5", 1}, {6, "L0", 1}, {6, "Extra", 1}, {2, "L1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active + " of " + std::to_string(c.scenes));
        std::filesystem::remove_all(dir / "content");
        // Written as a loadable scene file but left out of the build order that Levels sets up.
        WriteFile("scenes/Extra.json", R"({"objects": []})");
        Levels(c.scenes);
        ASSERT_TRUE(Scenes().LoadSceneNow(c.active));
        EXPECT_EQ(LevelProgress::CompleteCurrentLevel(), c.expected);
        // Flushed at once: a fresh read of the file has it.
        Preferences fresh;
        fresh.Open(dir / "data");
        // The default of -1 tells a key that was not written apart from a stored level.
        EXPECT_EQ(fresh.GetInt(LevelProgress::KEY, -1), c.expected);
    }
    // Resetting removes the key from the file as well, rather than storing the first level.
    LevelProgress::ResetProgress();
    Preferences fresh;
    fresh.Open(dir / "data");
    EXPECT_FALSE(fresh.HasKey(LevelProgress::KEY));
}

TEST_F(Flow, LoadNextLevelGoesToTheLevelAfterTheActiveOne) {
    Levels(4);
    ASSERT_TRUE(Scenes().LoadSceneNow("L2"));
    LevelProgress::LoadNextLevel();
    // The load is only requested by the call; the active scene changes when a frame runs.
    Frames(1);
    EXPECT_EQ(Scenes().ActiveSceneName(), "L3");
    // The store says 2 while L3 is active, so ending in L2 shows that the saved level decides here
    // and not the active scene.
    Prefs().SetInt(LevelProgress::KEY, 2);
    LevelProgress::LoadSavedLevel();
    Frames(1);
    EXPECT_EQ(Scenes().ActiveSceneName(), "L2");
}

// ---------------------------------------------------------------------------------------------
// SplashScreen

TEST_F(Flow, TheSplashWaitsOutItsHoldTimeAndASlowLoad) {
    struct Case {
        const char* name;
        float fade, hold;
        int levelObjects;  // the scene reads kAsyncSliceObjects a frame
        bool group, bar;
        float earliest;  // scaled seconds before which the level must not be active
    };
    // The bound is fade in, hold and fade out: 0.25 + 1.0 + 0.25 = 1.5 seconds. In the slow case
    // the hold is only 0.1, so the 3840 objects being read must keep the splash up. Without a
    // group there is nothing to fade, and the bound counts the 0.5 hold alone.
    const Case cases[] = {
        {"fast load waits out the hold", 0.25f, 1.0f, 1, true, true, 1.5f},
        {"slow load keeps the splash", 0.0f, 0.1f, 64 * 60, true, true, 0.9f},
        {"instant fades", 0.0f, 0.5f, 1, true, true, 0.5f},
        {"no group, no bar", 0.5f, 0.5f, 1, false, false, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir / "content");
        std::string objects;
        for (int i = 0; i < c.levelObjects; ++i)
            objects += (i ? ",{\"name\":\"O" : "{\"name\":\"O") + std::to_string(i) + "\"}";
        WriteFile("scenes/L1.json", "{\"objects\": [" + objects + "]}");
        Levels(2);
        ASSERT_TRUE(Scenes().LoadSceneNow("L0"));
        Scene& boot = engine->ActiveScene();
        // Activation is held back until the splash has its fields, so it cannot start with default
        // timings or missing references.
        engine->BeginActivationBatch();
        SceneObject* art = boot.CreateObject("Splash");
        CanvasGroup* group = art->AddComponent<CanvasGroup>();
        UiImage* bar = boot.CreateObject("Bar")->AddComponent<UiImage>();
        // Starts empty to match lastFill, and so that a bar the splash was not given must still
        // read 0 at the end.
        bar->fillAmount = 0;
        auto* splash = boot.CreateObject("Boot")->AddComponent<SplashScreen>();
        splash->fadeDuration = c.fade;
        splash->holdTime = c.hold;
        // The group and bar exist in every case and are only withheld from the splash, which lets
        // the checks below prove they were left untouched.
        splash->splashGroup = c.group ? group : nullptr;
        splash->loadingBar = c.bar ? bar : nullptr;
        engine->EndActivationBatch();

        // Read after the sequences of each frame, while the boot scene still stands.
        float maxAlpha = 0, lastAlpha = 0, lastFill = 0;
        bool fillFell = false;
        // The callback writes into locals of this loop pass and sits on an object of the boot
        // scene, so it stops with that scene. The checks after the load use the recorded values,
        // because group and bar belong to the scene that is gone by then.
        splash->gameObject().AddComponent<AfterSequences>()->call = [&] {
            maxAlpha = std::max(maxAlpha, group->alpha);
            lastAlpha = group->alpha;
            // Latches: one frame in which the fill drops below the previous frame's value is
            // enough to fail the case.
            fillFell |= bar->fillAmount < lastFill;
            lastFill = bar->fillAmount;
        };
        int frames = 0;
        // The cap turns a splash that does not finish into a failed assertion instead of an
        // endless loop.
        while (Scenes().ActiveSceneName() == "L0" && frames < 600) {
            Frames(1);
            ++frames;
        }
        ASSERT_EQ(Scenes().ActiveSceneName(), "L1");
        // Only a lower bound is checked, since a load may take longer. The small tolerance absorbs
        // rounding in the multiplied frame time.
        EXPECT_GE(frames * kFrame, c.earliest - 1e-4f);
        if (c.group) {
            EXPECT_FLOAT_EQ(maxAlpha, 1.0f);
            EXPECT_FLOAT_EQ(lastAlpha, 0.0f);  // faded out before the level came
        } else {
            EXPECT_FLOAT_EQ(lastAlpha, 1.0f);  // untouched
        }
        EXPECT_FALSE(fillFell);
        EXPECT_FLOAT_EQ(lastFill, c.bar ? 1.0f : 0.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// AdMobSplashLoader

TEST_F(Flow, TheAdSplashLoaderStartsTheAdsOnceThenLoadsTheSavedLevelOrANamedScene) {
    // The flag is static and outlives a test, so it is cleared both here and at the end.
    AdMobSplashLoader::admobInitialized = false;
    WriteFile("scenes/Bonus.json", R"({"objects": []})");
    Levels(3);
    Prefs().SetInt(LevelProgress::KEY, 2);
    ASSERT_TRUE(Scenes().LoadSceneNow("L0"));
    LogCapture log;
    auto* loader = engine->ActiveScene().CreateObject("Boot")->AddComponent<AdMobSplashLoader>();
    // Set after the component is added but before a frame runs, which is early enough for the
    // loader to use it.
    loader->splashDuration = 0.5f;
    Frames(1);
    // The fake service stores the completion callback instead of answering, so the test chooses
    // the moment of the answer when it calls the callback below.
    ASSERT_EQ(ads->inits.size(), 1u);
    EXPECT_TRUE(AdService::RaiseAdEventsOnMainThread());  // asked for before initialising
    EXPECT_EQ(Lines(log, "Initializing AdMob..."), 1u);
    ads->inits[0](AdInitializationStatus{});
    EXPECT_TRUE(AdMobSplashLoader::admobInitialized);
    EXPECT_EQ(Lines(log, "AdMob initialized successfully."), 1u);
    // One frame plus 0.4 seconds stays under the 0.5 second duration; the further 0.2 passes it.
    Seconds(0.4f);
    EXPECT_EQ(Scenes().ActiveSceneName(), "L0");
    Seconds(0.2f);
    EXPECT_EQ(Scenes().ActiveSceneName(), "L2");
    // The loader's object lives on in the scene kept across loads, and does nothing more.
    EXPECT_EQ(&loader->gameObject().scene(), &engine->PersistentScene());

    // A second loader, by name: the service is not started again.
    auto* second = engine->ActiveScene().CreateObject("Boot2")->AddComponent<AdMobSplashLoader>();
    second->splashDuration = 0;
    second->loadSavedLevelProgress = false;
    second->sceneNameToLoad = "Bonus";
    // Even with a zero duration the load needs frames to run: the loader has to start, request the
    // scene and see it activated.
    Frames(3);
    // The static flag set by the first loader's callback makes this one skip the service and go
    // straight to loading.
    EXPECT_EQ(ads->inits.size(), 1u);
    EXPECT_EQ(Lines(log, "AdMob already initialized."), 1u);
    EXPECT_EQ(Scenes().ActiveSceneName(), "Bonus");

    // No name to load: an error, and the scene stays.
    auto* third = engine->ActiveScene().CreateObject("Boot3")->AddComponent<AdMobSplashLoader>();
    third->splashDuration = 0;
    third->loadSavedLevelProgress = false;
    Frames(3);
    EXPECT_EQ(Lines(log, "AdMobSplashLoader: sceneNameToLoad is empty."), 1u);
    EXPECT_EQ(Scenes().ActiveSceneName(), "Bonus");
    // Both settings are process-wide and would otherwise carry over into later tests.
    AdService::SetRaiseAdEventsOnMainThread(false);
    AdMobSplashLoader::admobInitialized = false;
}

// ---------------------------------------------------------------------------------------------
// Level end

class Panel : public FlowWorld {
protected:
    void SetUp() override {
        FlowWorld::SetUp();
        // With three levels and L1 active, a win has a real next level, index 2, to save.
        Levels(3);
        ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
    }
    // Quiet panels: no ad service start, no ad loads.
    static void NoAds(CowboyWinLosePanel& p) {
        p.initializeMobileAdsInThisScript = false;
        p.loadInterstitialOnStart = false;
    }
    // Asks about the hierarchy, so a button that is enabled itself but sits under a hidden panel
    // does not count as active.
    bool Active(const Button* b) const { return b->gameObject().activeInHierarchy(); }
};

TEST_F(Panel, ATagCountsOnTheTouchedObjectOrAnAncestorNeverOnAChild) {
    // touchChild picks which of the two objects is reported as touched; the tags are placed
    // independently of it.
    struct Case {
        const char* name;
        const char* parentTag;
        const char* childTag;
        bool touchChild;
        bool deathZones;
        bool wins, loses;
    };
    // The search starts at the touched object and climbs. A tag on the parent is found from the
    // child, but a tag on the child is missed when the parent is touched.
    const Case cases[] = {
        {"finish on the touched object", "Untagged", "finishline", true, false, true, false},
        {"finish on a parent", "finishline", "Untagged", true, false, true, false},
        {"finish only on a child", "Untagged", "finishline", false, false, false, false},
        {"tags compare case-sensitively", "FinishLine", "Untagged", true, false, false, false},
        {"death zone while detection is off", "deathzone", "Untagged", true, false, false, false},
        {"death zone while detection is on", "deathzone", "Untagged", true, true, false, true},
        {"death zone only on a child", "Untagged", "deathzone", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A panel accepts one level end, so each case needs a new scene with a new panel.
        ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
        Rig r = MakePanel([&](CowboyWinLosePanel& p) {
            NoAds(p);
            p.enableDeathZoneDetection = c.deathZones;
            // Without the delay a loss is shown within the call, so the title can be read straight
            // after it.
            p.delayLosePanel = false;
        });
        SceneObject* parent = engine->ActiveScene().CreateObject("Parent");
        SceneObject* child = engine->ActiveScene().CreateObject("Child", &parent->transform());
        parent->SetTag(c.parentTag);
        child->SetTag(c.childTag);
        r.panel->CheckFinishLineOrDeathZone(c.touchChild ? child : parent);
        EXPECT_EQ(r.panel->PanelAlreadyShown(), c.wins || c.loses);
        // A title still empty means that neither result was shown.
        EXPECT_EQ(r.title->text, c.wins ? "YOU WIN!" : c.loses ? "YOU LOSE!" : "");
    }
}

TEST_F(Panel, DeathLosesWhateverTheHealthEventSays) {
    struct Case {
        int health;
        bool dead;
        bool loses;
    };
    // Either sign of death is enough: the dead flag with 40 health left, or health at or below
    // zero with the flag unset. Only 40 health without the flag goes on playing.
    const Case cases[] = {{40, true, true}, {0, false, true}, {-5, false, true}, {40, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "health " << c.health << " dead " << c.dead);
        ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
        // The rider exists before the panel is made, so its health component is there to be
        // listened to.
        SceneObject* rider = engine->ActiveScene().CreateObject("Rider");
        AnimalHealth* health = rider->AddComponent<AnimalHealth>();
        Rig r = MakePanel([](CowboyWinLosePanel& p) {
            NoAds(p);
            p.delayLosePanel = false;
            // Switches off the other source of death, so that only the damage event can cause the
            // loss.
            p.listenToAnimalControllerHealthChange = false;
        });
        health->OnDamage.Raise(c.health, 10, c.dead, nullptr);
        EXPECT_EQ(r.panel->PanelAlreadyShown(), c.loses);
    }
    // The controller's static health event alone also loses, once health reads 0.
    ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
    Rig r = MakePanel([](CowboyWinLosePanel& p) {
        NoAds(p);
        p.delayLosePanel = false;
    });
    // Health that is low but above zero must not end the level; the same panel then loses at
    // exactly 0.
    AnimalController::OnHealthChange.Raise(0.3f);
    EXPECT_FALSE(r.panel->PanelAlreadyShown());
    AnimalController::OnHealthChange.Raise(0.0f);
    EXPECT_TRUE(r.panel->PanelAlreadyShown());
    EXPECT_EQ(r.title->text, "YOU LOSE!");
}

TEST_F(Panel, ALossThenAFinishLineStaysALossShownAfterTheRealTimeDelayWhilePaused) {
    Rig r = MakePanel(NoAds);
    SceneObject* finish = engine->ActiveScene().CreateObject("Finish");
    finish->SetTag("finishline");
    Time::SetTimeScale(0);  // paused: the delay still runs
    // The loss claims the level end at once, though nothing is visible yet. The finish line and
    // the direct win call that follow arrive during the delay and must be dropped.
    r.panel->ShowLosePanel();
    r.panel->CheckFinishLineOrDeathZone(finish);
    r.panel->ShowWinPanel();
    // 1.9 seconds and then 2.1 in total bracket the default lose delay of about two seconds.
    Seconds(1.9f);
    EXPECT_FALSE(r.root->activeSelf());
    EXPECT_TRUE(r.panel->LosePanelRequested());
    Seconds(0.2f);
    ASSERT_TRUE(r.root->activeSelf());
    EXPECT_EQ(r.title->text, "YOU LOSE!");
    EXPECT_TRUE(Active(r.restart));
    EXPECT_FALSE(Active(r.next));
    EXPECT_FALSE(r.winVisual->activeSelf());
    EXPECT_TRUE(r.loseVisual->activeSelf());
    // The loss is counted once, and the dropped win leaves no trace: no completed level, and no
    // saved level, as the -1 default shows.
    EXPECT_EQ(Prefs().GetInt("Cowboy_PlayerLosses", 0), 1);
    EXPECT_EQ(Prefs().GetInt("Cowboy_CompletedLevels", 0), 0);
    EXPECT_EQ(Prefs().GetInt(LevelProgress::KEY, -1), -1);
}

TEST_F(Panel, TheWinShowsTitleMessageAndOnlyNextPausesAndSavesProgress) {
    Rig r = MakePanel(NoAds);
    r.panel->ShowWinPanel();
    EXPECT_TRUE(r.root->activeSelf());
    EXPECT_EQ(r.title->text, "YOU WIN!");
    // The text may be any entry of the list, so the test checks membership and not a fixed
    // message.
    const auto& m = r.panel->winMessages;
    EXPECT_NE(std::find(m.begin(), m.end(), r.message->text), m.end()) << r.message->text;
    EXPECT_TRUE(Active(r.next));
    EXPECT_FALSE(Active(r.restart));
    EXPECT_TRUE(r.winVisual->activeSelf());
    EXPECT_FALSE(r.loseVisual->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // L1 has index 1, so the level saved as next is 2.
    EXPECT_EQ(Prefs().GetInt(LevelProgress::KEY, -1), 2);
    EXPECT_EQ(Prefs().GetInt("Cowboy_CompletedLevels", 0), 1);

    // The entry animation runs on real time while paused, from hidden to shown.
    CanvasGroup* group = r.root->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);  // added when the panel had none
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    // Samples the fade partway at 0.1 seconds and after its end at 0.3, so a default duration
    // outside that range would fail here.
    Seconds(0.1f);
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_LT(group->alpha, 1.0f);
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(r.root->transform().localScale(), Vec3(1, 1, 1));
}

TEST_F(Panel, MessagesFallBackAndAZeroAnimationShowsAtOnce) {
    // The settings are applied before the panel initialises, which is why the hidden scale is
    // already in place at the first check below.
    Rig r = MakePanel([](CowboyWinLosePanel& p) {
        NoAds(p);
        p.winMessages.clear();
        p.animationDuration = 0;
        p.hiddenScale = {0.5f, 0.5f, 0.5f};
        p.shownScale = {1.2f, 1.2f, 1};
    });
    EXPECT_EQ(r.root->transform().localScale(), Vec3(0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(r.root->activeSelf());
    r.panel->ShowWinPanel();
    EXPECT_EQ(r.message->text, "You Win!");
    // No frame has run since the win, so a zero duration has to set the final alpha and scale
    // inside the call itself.
    EXPECT_FLOAT_EQ(r.root->GetComponent<CanvasGroup>()->alpha, 1.0f);
    EXPECT_EQ(r.root->transform().localScale(), Vec3(1.2f, 1.2f, 1));

    // The first panel has used up its level end, so the lose fallback needs a new one.
    ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
    Rig lose = MakePanel([](CowboyWinLosePanel& p) {
        NoAds(p);
        p.loseMessages.clear();
        p.delayLosePanel = false;
    });
    lose.panel->ShowLosePanel();
    EXPECT_EQ(lose.message->text, "You Lose!");
}

TEST_F(Panel, WithoutAPanelTheLevelEndIsConsumedWithAWarning) {
    LogCapture log;
    // The second argument leaves the panel reference unassigned.
    Rig r = MakePanel(NoAds, false);
    r.panel->ShowWinPanel();
    r.panel->ShowLosePanel();
    // Longer than the lose delay: a loss wrongly scheduled by the second call would by now have
    // logged a second warning.
    Seconds(2.5f);
    EXPECT_EQ(Lines(log, "CowboyWinLosePanel: Panel is not assigned."), 1u);
    // Nothing is counted and time keeps running, since pausing without a visible panel would leave
    // no button to resume with.
    EXPECT_EQ(Prefs().GetInt("Cowboy_CompletedLevels", 0), 0);
    EXPECT_EQ(Prefs().GetInt("Cowboy_PlayerLosses", 0), 0);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// Real physics: a rider with a body collider and a feet collider on a child runs into a finish
// trigger; both colliders (and the body's own object) report the contact in the same step.
TEST_F(Panel, TwoFinishContactsInOneStepWinOnce) {
    // Physics settings are shared by the whole process, so they are reset before the test and
    // again once the simulation is done.
    Physics2D::ResetSettings();
    engine->Module<PhysicsModule>();
    // Without gravity the rider moves in a straight horizontal line into the trigger.
    Physics2D::SetGravity({0, 0});
    Scene& scene = engine->ActiveScene();
    engine->BeginActivationBatch();
    SceneObject* rider = scene.CreateObject("Rider");
    Rigidbody2D* rb = rider->AddComponent<Rigidbody2D>();
    rider->AddComponent<BoxCollider2D>();
    SceneObject* feet = scene.CreateObject("Feet", &rider->transform());
    feet->transform().SetLocalPosition({0, -0.4f, 0});
    // A second collider on a child object gives the rider two separate sources of contact with the
    // finish.
    feet->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
    SceneObject* finish = scene.CreateObject("Finish");
    finish->SetTag("finishline");
    finish->transform().SetLocalPosition({3, 0, 0});
    auto* line = finish->AddComponent<BoxCollider2D>();
    line->SetTrigger(true);
    // Half a unit wide around x = 3, so its near edge is at 2.75. Six units tall, it covers y from
    // -3 to 3 and meets both the body and the feet.
    line->SetSize({0.5f, 6});
    engine->EndActivationBatch();
    LogCapture log;
    Rig r = MakePanel([&](CowboyWinLosePanel& p) {
        NoAds(p);
        p.collisionOwnerOverride = rider;
    });
    // Setting up the panel puts a relay on both objects that carry a collider, so contacts of the
    // child reach it too.
    EXPECT_NE(feet->GetComponent<CowboyFinishLineCollisionRelay>(), nullptr);
    EXPECT_NE(rider->GetComponent<CowboyFinishLineCollisionRelay>(), nullptr);
    // At 5 units a second the feet, reaching 0.3 ahead of the centre, cover the 2.45 units to the
    // trigger in about 0.49 seconds, well within the second simulated.
    rb->SetVelocity({5, 0});
    Seconds(1.0f);
    Physics2D::ResetSettings();
    EXPECT_TRUE(r.panel->PanelAlreadyShown());
    // One log line together with one completed level shows that the later contacts were dropped
    // before they had an effect.
    EXPECT_EQ(Lines(log, "Finish line detected. Showing win panel."), 1u);
    EXPECT_EQ(Prefs().GetInt("Cowboy_CompletedLevels", 0), 1);
    EXPECT_EQ(Prefs().GetInt(LevelProgress::KEY, -1), 2);
}

TEST_F(Panel, RestartAndNextRestoreTheTimeScaleAndLoadTheirScene) {
    // SetUp already built three levels; the content is rebuilt with four, plus a scene outside the
    // build order.
    std::filesystem::remove_all(dir / "content");
    WriteFile("scenes/Bonus.json", R"({"objects": []})");
    Levels(4);
    struct Case {
        const char* name;
        const char* active;
        bool restart;
        bool byName;
        const char* nextName;
        bool saved;
        const char* expected;
    };
    // Winning on L1 saves 2, so an empty name leads to L2; without saved progress the index 1 + 1
    // gives the same scene. On L3, the last of four, index 4 does not exist, and both ways lead
    // back to L1.
    const Case cases[] = {
        {"restart reloads", "L2", true, false, "", true, "L2"},
        {"restart reloads a scene outside the build order", "Bonus", true, false, "", true, "Bonus"},
        {"next by name", "L1", false, true, "Bonus", true, "Bonus"},
        {"next by an empty name falls to the saved level", "L1", false, true, "", true, "L2"},
        {"next without saved progress takes the following index", "L1", false, true, "", false, "L2"},
        {"next on the last level without saved progress", "L3", false, false, "", false, "L1"},
        {"next on the last level with saved progress", "L3", false, false, "", true, "L1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the level stored by an earlier case, which could otherwise decide where Next
        // leads.
        Prefs().DeleteAll();
        ASSERT_TRUE(Scenes().LoadSceneNow(c.active));
        Rig r = MakePanel([&](CowboyWinLosePanel& p) {
            NoAds(p);
            p.delayLosePanel = false;
            p.useSceneNameForNext = c.byName;
            p.nextSceneName = c.nextName;
            p.useSavedLevelProgress = c.saved;
        });
        // Restart is the button shown after a loss and Next the one shown after a win, so the
        // result has to match the button pressed.
        if (c.restart) r.panel->ShowLosePanel();
        else r.panel->ShowWinPanel();
        EXPECT_EQ(Time::timeScale(), 0.0f);
        (c.restart ? r.restart : r.next)->onClick.Invoke();
        // The time scale is back before the frame that loads the scene, so the new level does not
        // start paused.
        EXPECT_EQ(Time::timeScale(), 1.0f);
        Frames(1);
        EXPECT_EQ(Scenes().ActiveSceneName(), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// The panel's main-thread queue

TEST(MainThreadQueue, RunsInOrderSeesItsOwnPostsInThePassAndSurvivesAThrow) {
    MainThreadQueue q;
    std::vector<std::string> ran;
    // An empty function is dropped when posted; if kept, it would throw when called.
    q.Post(nullptr);  // ignored
    q.Post([&] { ran.push_back("a"); });
    q.Post([&] {
        ran.push_back("b");
        // Posted while the queue is being drained: it goes to the end, after "c", yet still runs
        // in the same drain.
        q.Post([&] { ran.push_back("b's own"); });
    });
    q.Post([&] { ran.push_back("c"); });
    q.Drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "b's own"}));

    ran.clear();
    LogCapture log;
    q.Post([&] { ran.push_back("before"); });
    // The throw is caught and logged inside Drain. It ends that pass and the throwing action is
    // discarded, but "after" stays queued, hence the size of 1 below.
    q.Post([] { throw std::runtime_error("boom"); });
    q.Post([&] { ran.push_back("after"); });
    q.Drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"before"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(q.Size(), 1u);
    // The lock was released: another thread can post, and the rest runs at the next drain.
    std::thread([&] { q.Post([&] { ran.push_back("from a thread"); }); }).join();
    q.Drain();
    // "after" kept its place ahead of the later post from the thread.
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "after", "from a thread"}));
}

// The ad network's thread posts its answers while holding its own lock, and a queued action may wait
// for that lock (cancelling a load, destroying an ad): a post must never wait for a running action.
TEST(MainThreadQueue, APostFromAnotherThreadDoesNotWaitForTheRunningAction) {
    MainThreadQueue q;
    std::vector<std::string> ran;
    // Declared outside the action so that the thread can be joined after the drain; destroying a
    // joinable thread would terminate the program.
    std::thread poster;
    bool posted = false;
    q.Post([&] {
        ran.push_back("waits for the thread");
        // The future becomes ready once Post has returned. Unlike a future from std::async, this
        // one does not block in its destructor, so a timed-out wait really lets the action end.
        std::packaged_task<void()> post([&] { q.Post([&] { ran.push_back("posted meanwhile"); }); });
        std::future<void> done = post.get_future();
        poster = std::thread(std::move(post));
        // Bounded, so a queue that holds its lock here fails instead of hanging.
        posted = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    });
    q.Drain();
    // Even if the post was blocked, the end of the drain frees it, so the join returns and the
    // failure is reported below.
    poster.join();
    EXPECT_TRUE(posted) << "the other thread's post waited for the running action";
    // Depending on timing the posted action may already have run in the first drain; a second one
    // covers the other case and does not run it twice.
    q.Drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"waits for the thread", "posted meanwhile"}));
}

}  // namespace
