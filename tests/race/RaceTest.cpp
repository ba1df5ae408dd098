// Best times and the ghost rider on a small rider-shaped tree, with a real preference store and real
// best-run files in a temporary data directory.
#include "EngineFixture.h"
#include "KillAtRandom.h"
#include "input/DragInput.h"
#include "platform/DataDir.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/render/SpriteRenderer.h"
#include "race/BestRuns.h"
#include "race/GhostRider.h"
#include "race/GhostTrack.h"
#include "race/RaceTimer.h"
#include "race/RunClock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class RaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sundown-race-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        DataDir::SetExplicit(dir);
        Preferences::OpenShared(dir);
    }
    void TearDown() override {
        Preferences::CloseShared();
        DataDir::SetExplicit({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // One attempt at the level "Test": a rider of three sprites whose legs swing and whose root
    // moves right one unit a second once the timer runs. `seconds` of riding after the first
    // input, then the finish (or, when `win` is false, a loss).
    struct Level : EngineFixture {
        Input& input = engine.Module<Input>();
        SceneObject* rider = scene.CreateObject("Rider");
        SceneObject* graphics = scene.CreateObject("Graphics", &rider->transform());
        SceneObject* body = Sprite("Body", graphics, 0);
        SceneObject* leg = Sprite("Leg", graphics, 1);
        RaceTimer* timer = nullptr;
        GhostRider* ghost = nullptr;

        Level() {
            input.StartRecording("Test", "v1");
            SceneObject* race = scene.CreateObject("Race");
            timer = race->AddComponent<RaceTimer>();
            timer->trackRoot = rider;
            ghost = race->AddComponent<GhostRider>();
            ghost->raceTimer = timer;
            Frames(2);
        }
        SceneObject* Sprite(const char* name, SceneObject* parent, int order) {
            SceneObject* o = scene.CreateObject(name, &parent->transform());
            auto* s = o->AddComponent<SpriteRenderer>();
            s->sprite = std::string("piece_") + name;
            s->sortingOrder = order;
            return o;
        }
        void Ride(float seconds, bool win = true) {
            DragInput::OnSwipe.Raise(SwipeDirection::Tap);  // the first input
            const int frames = static_cast<int>(seconds * 60 + 0.5f);
            for (int i = 0; i < frames; ++i) {
                rider->transform().SetPosition({timer->Elapsed(), 0, 0});
                leg->transform().SetLocalRotation(30 * std::sin(timer->Elapsed() * 6));
                graphics->transform().SetLocalScale({i % 120 < 60 ? 1.0f : -1.0f, 1, 1});
                Frames(1);
            }
            timer->Finish(win);
        }
    };

    fs::path dir;
};

TEST_F(RaceTest, TheTimeRunsFromTheFirstInputToTheEndOnScaledTime) {
    Level level;
    level.Frames(30);  // standing at the start costs nothing
    EXPECT_FALSE(level.timer->Started());
    EXPECT_EQ(level.timer->Elapsed(), 0);
    DragInput::OnSwipe.Raise(SwipeDirection::Tap);
    level.Frames(60);
    Time::SetTimeScale(0);  // paused: the clock stands
    level.Frames(30);
    Time::SetTimeScale(1);
    level.Frames(60);
    level.timer->Finish(true);
    EXPECT_NEAR(level.timer->RunTime(), 2.0f, 1.5f / 60);
    level.Frames(10);
    EXPECT_EQ(level.timer->Elapsed(), level.timer->RunTime());
    EXPECT_EQ(RaceTimer::FormatTime(23.456f), "23.46 s");
}

TEST(RunClock, ShowsMinutesSecondsAndHundredths) {
    const std::vector<std::pair<float, const char*>> cases = {
        {0.0f, "0:00.00"},    {-1.0f, "0:00.00"},   {3.3f, "0:03.30"},    {12.345f, "0:12.35"},
        {59.996f, "1:00.00"}, {61.234f, "1:01.23"}, {600.5f, "10:00.50"},
    };
    for (const auto& [seconds, shows] : cases) EXPECT_EQ(RunClock::Format(seconds), shows) << seconds;
}

TEST_F(RaceTest, OnlyAFasterWinReplacesTheBestTimeAndRun) {
    struct Attempt {
        float seconds;
        bool win;
        bool newBest;
        float bestAfter;
    };
    const std::vector<Attempt> attempts = {
        {3.0f, true, true, 3.0f},    // the first win is the best
        {4.0f, true, false, 3.0f},   // slower
        {2.0f, false, false, 3.0f},  // faster, but lost
        {2.5f, true, true, 2.5f},    // faster
        {2.5f, true, false, 2.5f},   // as fast is no new best
    };
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        const Attempt& a = attempts[i];
        SCOPED_TRACE(i);
        Level level;
        level.Ride(a.seconds, a.win);
        EXPECT_EQ(level.timer->IsNewBest(), a.newBest);
        ASSERT_TRUE(BestRuns::BestTime("Test"));
        EXPECT_NEAR(*BestRuns::BestTime("Test"), a.bestAfter, 1.5f / 60);
        // The file holds the best run itself: its time, its frames and its ghost.
        InputRecording run;
        std::string error;
        ASSERT_TRUE(BestRuns::Load("Test", run, error)) << error;
        EXPECT_NEAR(*BestRuns::RunTime(run), a.bestAfter, 1.5f / 60);
        EXPECT_NEAR(run.frames(), 2 + a.bestAfter * 60, 2);
        EXPECT_TRUE(run.sections.contains(BestRuns::kSection));
    }
}

TEST_F(RaceTest, AReplayedRunSetsNoBest) {
    Level recorded;
    recorded.Ride(1.0f, false);
    Level replayed;
    replayed.input.Replay(std::make_shared<InputRecording>(*recorded.input.recording()));
    replayed.Ride(1.0f);
    EXPECT_FALSE(replayed.timer->IsNewBest());
    EXPECT_FALSE(BestRuns::BestTime("Test"));
}

TEST_F(RaceTest, TheGhostRidesTheBestRunAndTouchesNothing) {
    {
        Level best;
        best.Ride(3.0f);
        ASSERT_TRUE(best.timer->IsNewBest());
    }
    Level level;
    ASSERT_TRUE(level.ghost->HasGhost());
    SceneObject* ghost = level.ghost->GhostRoot();
    // Drawing only: the sprites again, nothing that collides, moves bodies or sounds.
    std::vector<Component*> parts;
    ghost->GetComponentsInChildren<Component>(parts, true);
    ASSERT_EQ(parts.size(), 2u);
    for (Component* c : parts) EXPECT_NE(dynamic_cast<SpriteRenderer*>(c), nullptr);
    std::vector<SpriteRenderer*> sprites;
    ghost->GetComponentsInChildren<SpriteRenderer>(sprites, true);
    EXPECT_EQ(sprites[0]->sprite, "piece_Body");
    EXPECT_LT(sprites[0]->color.a, 0.5f);
    EXPECT_LT(sprites[0]->sortingOrder, 0);
    // It waits at the start for the player, then keeps the best run's pace and pose.
    level.Frames(20);
    EXPECT_NEAR(ghost->transform().position().x, 0, 1e-3);
    DragInput::OnSwipe.Raise(SwipeDirection::Tap);
    level.Frames(90);
    const float t = level.timer->Elapsed();
    EXPECT_NEAR(ghost->transform().position().x, t, 0.05f);
    const Transform& ghostLeg = *ghost->transform().GetChild(0)->GetChild(1);
    EXPECT_NEAR(Mathf::DeltaAngle(ghostLeg.localRotation(), 30 * std::sin(t * 6)), 0, 6.0f);
    // Past the end of its run it is gone.
    level.Frames(100);
    EXPECT_FALSE(ghost->activeSelf());
}

TEST_F(RaceTest, TheToggleSwitchesGhostsOffAndOnAndIsKept) {
    {
        Level best;
        best.Ride(2.0f);
    }
    {
        Level level;
        ASSERT_TRUE(level.ghost->HasGhost());
        level.ghost->SetGhostsEnabled(false);
        EXPECT_FALSE(level.ghost->GhostRoot()->activeSelf());
    }
    EXPECT_EQ(Preferences::Shared().GetInt(GhostRider::PrefKey, 1), 0);
    {
        Level level;
        EXPECT_FALSE(level.ghost->HasGhost());
        level.ghost->SetGhostsEnabled(true);
        EXPECT_TRUE(level.ghost->HasGhost());
    }
}

TEST_F(RaceTest, ABrokenBestRunIsIgnoredWithAWarning) {
    {
        Level best;
        best.Ride(2.0f);
    }
    std::string good;
    {
        std::ifstream in(BestRuns::File("Test"), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::string bytes;
        float seconds;  // each faster than the last, so each is a new best
    };
    const std::vector<Case> cases = {
        {"truncated", good.substr(0, good.size() * 2 / 3), 1.5f},
        {"garbage",
         "\x7f"
         "ELF and then nothing useful",
         1.0f},
        {"empty", "", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(BestRuns::File("Test"), std::ios::binary | std::ios::trunc) << c.bytes;
        LogCapture log;
        Level level;
        EXPECT_FALSE(level.ghost->HasGhost());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
        // The level plays on, and a new best replaces the broken file.
        level.Ride(c.seconds);
        EXPECT_TRUE(level.timer->IsNewBest());
    }
}

TEST(GhostTrack, ReadBackItGivesThePosesItRecorded) {
    EngineFixture world;
    SceneObject* root = world.scene.CreateObject("Root");
    SceneObject* arm = world.scene.CreateObject("Arm", &root->transform());
    arm->AddComponent<SpriteRenderer>()->sprite = "arm";
    world.scene.CreateObject("Empty", &root->transform());
    GhostTrack track;
    track.Begin(root->transform());
    ASSERT_EQ(track.nodes().size(), 2u);  // the root and the arm; nothing drawn under "Empty"
    for (int i = 0; i <= 10; ++i) {
        root->transform().SetPosition({100.0f + i, -3.0f, 0});
        arm->transform().SetLocalPosition({0.5f, 0.25f * i, 0});
        arm->transform().SetLocalRotation(170.0f + 4 * i);  // across +-180
        arm->transform().SetLocalScale({i < 5 ? 1.0f : -1.0f, 1, 1});
        arm->SetActive(i != 7);
        track.Capture(0.1f * i);
    }
    GhostTrack back;
    std::string error;
    ASSERT_TRUE(GhostTrack::Decode(track.Encode(), back, error)) << error;
    struct Case {
        float time;
        float rootX, armY, armRotation, armScale;
        bool armActive;
    };
    const std::vector<Case> cases = {
        {-1.0f, 100, 0, 170, 1, true},           // before the track: its start
        {0.05f, 100.5f, 0.125f, 172, 1, true},   // between two samples
        {0.45f, 104.5f, 1.125f, -172, 1, true},  // the turn does not squash through zero
        {0.7f, 107, 1.75f, -162, -1, false},    {5.0f, 110, 2.5f, -150, -1, true},  // after it: its end
    };
    for (const GhostTrack* t : {&track, &back}) {
        std::vector<GhostTrack::Pose> poses;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.time);
            t->Sample(c.time, poses);
            EXPECT_NEAR(poses[0].position.x, c.rootX, 1e-3);
            EXPECT_NEAR(poses[1].position.y, c.armY, 2e-3);
            EXPECT_NEAR(Mathf::DeltaAngle(poses[1].rotation, c.armRotation), 0, 0.02);
            EXPECT_EQ(poses[1].scale.x, c.armScale);
            EXPECT_EQ(poses[1].active, c.armActive);
        }
    }
    const std::string bytes = track.Encode();
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, bytes.size() / 2, bytes.size() - 1}) {
        GhostTrack damaged;
        EXPECT_FALSE(GhostTrack::Decode(bytes.substr(0, cut), damaged, error)) << cut;
    }
    EXPECT_FALSE(GhostTrack::Decode(bytes + "x", back, error));
}

// A node whose pose held still between two samples stores as before; any one part of it changing
// alone, on the root or below it, shows in the next sample.
TEST(GhostTrack, EachPartOfAPoseChangingAloneShowsInTheNextSample) {
    EngineFixture world;
    SceneObject* root = world.scene.CreateObject("Root");
    SceneObject* arm = world.scene.CreateObject("Arm", &root->transform());
    arm->AddComponent<SpriteRenderer>()->sprite = "arm";
    struct Case {
        const char* change;
        std::size_t node;
        std::function<void()> apply;
        std::function<bool(const GhostTrack::Pose&)> shows;
    };
    const Case cases[] = {
        {"root x", 0,
         [&] {
             root->transform().SetPosition({7, 2, 0});
         },
         [](auto& p) { return p.position.x == 7; }},
        {"root y", 0,
         [&] {
             root->transform().SetPosition({1, 5, 0});
         },
         [](auto& p) { return p.position.y == 5; }},
        {"root rotation", 0, [&] { root->transform().SetRotation(30); },
         [](auto& p) { return std::abs(p.rotation - 30) < 0.01f; }},
        {"root scale", 0,
         [&] {
             root->transform().SetLocalScale({-1, 1, 1});
         },
         [](auto& p) { return p.scale.x == -1; }},
        {"arm x", 1,
         [&] {
             arm->transform().SetLocalPosition({0.75f, 0.5f, 0});
         },
         [](auto& p) { return p.position.x == 0.75f; }},
        {"arm y", 1,
         [&] {
             arm->transform().SetLocalPosition({0.5f, 0.25f, 0});
         },
         [](auto& p) { return p.position.y == 0.25f; }},
        {"arm rotation", 1, [&] { arm->transform().SetLocalRotation(-45); },
         [](auto& p) { return std::abs(p.rotation + 45) < 0.01f; }},
        {"arm scale x", 1,
         [&] {
             arm->transform().SetLocalScale({2, 1, 1});
         },
         [](auto& p) { return p.scale.x == 2; }},
        {"arm scale y", 1,
         [&] {
             arm->transform().SetLocalScale({1, 0.5f, 1});
         },
         [](auto& p) { return p.scale.y == 0.5f; }},
        {"arm hidden", 1, [&] { arm->SetActive(false); }, [](auto& p) { return !p.active; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        root->transform().SetPosition({1, 2, 0});
        root->transform().SetRotation(0);
        root->transform().SetLocalScale({1, 1, 1});
        arm->transform().SetLocalPosition({0.5f, 0.5f, 0});
        arm->transform().SetLocalRotation(10);
        arm->transform().SetLocalScale({1, 1, 1});
        arm->SetActive(true);
        GhostTrack track;
        track.Begin(root->transform());
        track.Capture(0);
        track.Capture(1);  // held still: stored as the sample before
        c.apply();
        track.Capture(2);
        std::vector<GhostTrack::Pose> poses;
        track.Sample(1, poses);
        EXPECT_FALSE(c.shows(poses[c.node])) << "shown before it happened";
        track.Sample(2, poses);
        EXPECT_TRUE(c.shows(poses[c.node]));
    }
}

// A ride longer than the recording's room: the room is taken once, so the track thins itself (every
// other sample, then samples half as often) instead of growing, and still spans the whole ride.
TEST(GhostTrack, ARideLongerThanItsRoomStillSpansTheWholeRide) {
    EngineFixture world;
    SceneObject* root = world.scene.CreateObject("Root");
    SceneObject* arm = world.scene.CreateObject("Arm", &root->transform());
    arm->AddComponent<SpriteRenderer>()->sprite = "arm";
    GhostTrack track;
    track.Begin(root->transform());
    // The pose tells the time it was taken at: the root's x is the frame, the arm's y a ramp.
    const auto pose = [&](int frame) {
        root->transform().SetPosition({static_cast<float>(frame), 0, 0});
        arm->transform().SetLocalPosition({0, static_cast<float>(frame % 20000) / 1024.0f, 0});
    };
    pose(0);
    track.Capture(0);
    int frame = 0;
    // Frames of 1/60 s, captured when due as a race does, until the room has filled twice, and on.
    std::size_t after = 0;
    while (track.interval() < 4 * GhostTrack::kInterval || ++after < 1000) {
        ++frame;
        const float time = static_cast<float>(frame) / 60.0f;
        if (time < track.duration() + track.interval()) continue;
        pose(frame);
        track.Capture(time);
    }
    ++frame;
    pose(frame);
    track.Capture(static_cast<float>(frame) / 60.0f);  // the finish comes whenever it comes
    EXPECT_EQ(track.interval(), 4 * GhostTrack::kInterval);

    GhostTrack back;
    std::string error;
    ASSERT_TRUE(GhostTrack::Decode(track.Encode(), back, error)) << error;
    struct Case {
        const char* what;
        float time;
        int frame;  // whose pose it must show
    };
    const std::vector<Case> cases = {
        {"the start", 0, 0},
        {"the finish", static_cast<float>(frame) / 60.0f, frame},
        {"after the finish", 1e6f, frame},
    };
    for (const GhostTrack* t : {&track, &back}) {
        ASSERT_EQ(t->samples(), track.samples());
        EXPECT_EQ(t->duration(), static_cast<float>(frame) / 60.0f);
        std::vector<GhostTrack::Pose> poses;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            t->Sample(c.time, poses);
            EXPECT_EQ(poses[0].position.x, static_cast<float>(c.frame));
            EXPECT_EQ(poses[1].position.y, static_cast<float>(c.frame % 20000) / 1024.0f);
        }
        // In between, the ghost moves on with the ride rather than stopping where the room filled.
        float last = -1;
        for (float time = 0; time < t->duration(); time += 7.3f) {
            t->Sample(time, poses);
            EXPECT_NEAR(poses[0].position.x, time * 60.0f, 4 * GhostTrack::kInterval * 60.0f) << time;
            EXPECT_GT(poses[0].position.x, last) << time;
            last = poses[0].position.x;
        }
    }
}

// The same kind of crash test as the preference store's: a writer saving new bests one after
// another, killed at random moments; every time, what is left reads as one whole best run, and the
// best time is never slower than it was.
TEST_F(RaceTest, AKillDuringASaveLeavesTheOldBestWhole) {
    const std::string tool = SUNDOWN_BINARY_DIR "/tests/best_run_writer";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> delayMicroseconds(0, 30000);
    std::uint32_t frames = 0;
    float best = 1e9f;
    int kills = 0;
    const auto start = std::chrono::steady_clock::now();
    while (kills < 25 || std::chrono::steady_clock::now() - start < 1s) {
        const KilledChild child =
            KillAtRandom(tool, dir.string(), std::chrono::microseconds(delayMicroseconds(random)));
        ASSERT_TRUE(child.ready) << "the writer could not open the store (status " << child.status << ")";
        ++kills;

        Preferences::OpenShared(dir);
        InputRecording run;
        std::string error;
        if (!BestRuns::Load("Race", run, error)) {
            ASSERT_TRUE(error.empty()) << "after kill " << kills << ": " << error;
            ASSERT_EQ(frames, 0u) << "the best run vanished after kill " << kills;
            continue;
        }
        ASSERT_GE(run.frames(), frames) << "after kill " << kills;
        frames = run.frames();
        ASSERT_EQ(run.sections[BestRuns::kSection], std::string(4096, static_cast<char>(frames)));
        const auto time = BestRuns::BestTime("Race");
        ASSERT_TRUE(time);
        EXPECT_EQ(*time, 1000.0f - static_cast<float>(frames) / 1000.0f) << "after kill " << kills;
        EXPECT_LE(*time, best);
        best = *time;
    }
    EXPECT_GT(frames, 1u) << "the writer never got a save done";
}

}  // namespace
