/*
 * Checks which sounds a rider makes, first with the audio module alone and then with the
 * controller driving it. In the first half a test adjusts the sound data, calls Init, and then
 * plays movement and event sounds by hand, reading the results from the three sources. Movement
 * uses the loop source, while jumps, landings, dashes, hurts and idle calls are one-shots on the
 * effect source. In the second half a full rider world runs, and the tests look only at which
 * sounds the controller's decisions lead to. Clips are short generated ones, so their ends can be
 * timed in frames.
 */
#include "EngineFixture.h"
#include "RiderWorld.h"
#include "TestClips.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/audio/AudioSource.h"
#include "rider/AnimalAudio.h"
#include "rider/AnimalHealth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Clips = std::vector<std::string>;

AudioDetail Detail(const std::string& clip, float volume = 0.5f, float pitch = 1) {
    AudioDetail d;
    d.clip = clip;
    d.volume = volume;
    d.pitch = pitch;
    return d;
}

// A rider's voice on its own: the module and its three sources, with short test clips.
struct RiderVoice : EngineFixture {
    AnimalAudioData data;
    SceneObject* rider = nullptr;
    AnimalAudio* audio = nullptr;
    AudioSource* loop = nullptr;
    AudioSource* idle = nullptr;
    AudioSource* effect = nullptr;

    // Fills in the data but leaves Init to the test, which can then remove or replace sounds
    // first. Without sources the three pointers stay null here and in the module.
    explicit RiderVoice(bool withSources = true) {
        // Walk and run differ in both volume and pitch, so a test can tell whose settings the loop
        // source has taken over.
        data.walkSound = Detail(TestClip("t_walk", 1.0f), 0.4f, 1.0f);
        data.runSound = Detail(TestClip("t_run", 1.0f), 0.6f, 1.2f);
        data.jumpSound = Detail(TestClip("t_jump", 0.3f));
        data.landSound = Detail(TestClip("t_land", 0.3f));
        data.dashSound = Detail(TestClip("t_dash", 0.3f));
        data.hitSounds = {Detail(TestClip("t_hurt", 0.3f))};
        // Very short, about three frames, so that two idle calls close together still have a
        // silent frame between them in most cases.
        data.idleSounds = {Detail(TestClip("t_idle", 0.05f))};
        rider = scene.CreateObject("Rider");
        audio = rider->AddComponent<AnimalAudio>();
        if (withSources) {
            loop = scene.CreateObject("Loop", &rider->transform())->AddComponent<AudioSource>();
            idle = scene.CreateObject("Idle", &rider->transform())->AddComponent<AudioSource>();
            effect = scene.CreateObject("Effect", &rider->transform())->AddComponent<AudioSource>();
            audio->loopSource = loop;
            audio->idleSoundSource = idle;
            audio->effectSource = effect;
        }
        // A fixed seed makes the random idle gaps the same on every run.
        Random::Seed(7);
    }
    void Init() { audio->Init(data); }
    // Needs the sources: a voice built without them has no effect source to ask.
    Clips Effects() const { return effect->PlayingClips(); }
    bool EffectPlays(const std::string& clip) const {
        const Clips c = Effects();
        return std::find(c.begin(), c.end(), clip) != c.end();
    }
    // How many times `clip` started on the effect source over `frames` frames of standing still.
    int IdleCallsOver(int frames) {
        int starts = 0;
        bool was = false;
        for (int i = 0; i < frames; ++i) {
            // Repeated on every frame, as a standing rider would do it, so the call must not
            // restart an idle sequence that is already running.
            audio->PlayMovementSound(false, false);
            Frames(1);
            const bool now = EffectPlays("t_idle");
            // Counts only the change from silent to playing, so a clip lasting several frames
            // counts once. Calls that overlap or touch would also count as one.
            starts += now && !was;
            was = now;
        }
        return starts;
    }
};

// Volume and pitch are compared only when the loop is expected to play, which is why the stopping
// case can leave them at 0.
struct LoopCase {
    const char* name;
    std::vector<std::pair<bool, bool>> calls;  // (isMoving, isRunning), in order
    std::string clip;                          // the loop source's clip afterwards
    bool playing;
    float volume, pitch;
};

class MovementLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(MovementLoop, FollowsTheGait) {
    const LoopCase& c = GetParam();
    RiderVoice v;
    v.Init();
    // No frame passes between the calls, so a change of gait has to take effect within the call
    // itself.
    for (auto [moving, running] : c.calls) v.audio->PlayMovementSound(moving, running);
    EXPECT_EQ(v.loop->isPlaying(), c.playing);
    // Stopping does not clear the clip: after walking and then standing, the source still holds
    // the walk clip.
    EXPECT_EQ(v.loop->clip(), c.clip);
    if (c.playing) {
        EXPECT_TRUE(v.loop->loop);
        EXPECT_FLOAT_EQ(v.loop->volume, c.volume);
        EXPECT_FLOAT_EQ(v.loop->pitch, c.pitch);
    }
    // Idle calls belong to standing, so the sequence runs exactly when the last call was not a
    // moving one. This needs at least one call in each case.
    EXPECT_EQ(v.audio->IdleSequenceRunning(), !c.calls.back().first);
}

INSTANTIATE_TEST_SUITE_P(
    RiderAudio, MovementLoop,
    ::testing::Values(LoopCase{"walk", {{true, false}}, "t_walk", true, 0.4f, 1.0f},
                      LoopCase{"run", {{true, true}}, "t_run", true, 0.6f, 1.2f},
                      // The new clip stops the loop, which restarts with the running sound's settings.
                      LoopCase{"walkThenRun", {{true, false}, {true, true}}, "t_run", true, 0.6f, 1.2f},
                      LoopCase{"runThenWalk", {{true, true}, {true, false}}, "t_walk", true, 0.4f, 1.0f},
                      LoopCase{"walkThenStop", {{true, false}, {false, false}}, "t_walk", false, 0, 0},
                      LoopCase{"walkTwice", {{true, false}, {true, false}}, "t_walk", true, 0.4f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// The loop needs both clips: with the run sound missing, walking is silent too, although its own
// clip is there.
TEST(RiderAudio, LoopStaysOffWithoutBothGaitClips) {
    RiderVoice v;
    v.data.runSound = {};
    v.Init();
    v.audio->PlayMovementSound(true, false);
    v.audio->PlayMovementSound(true, true);
    EXPECT_FALSE(v.loop->isPlaying());
    v.audio->PlayJumpSound(true);  // everything else still plays
    EXPECT_TRUE(v.EffectPlays("t_jump"));
}

TEST(RiderAudio, IdleCallsWhileStandingAndStopWithMovement) {
    RiderVoice v;
    v.data.idleSoundsDelay = 0;  // a call every 0 to 1 s
    v.Init();
    const int calls = v.IdleCallsOver(300);  // 5 s
    EXPECT_GE(calls, 3);
    EXPECT_LE(calls, 10);
    v.audio->PlayMovementSound(true, false);
    EXPECT_FALSE(v.audio->IdleSequenceRunning());
    // Counts frames with the call audible, not starts. A clip of 0.05 s lasts three frames at 60
    // per second, hence the limit of 3 below.
    int later = 0;
    for (int i = 0; i < 180; ++i) {
        v.audio->PlayMovementSound(true, false);
        v.Frames(1);
        later += v.EffectPlays("t_idle") ? 1 : 0;
    }
    EXPECT_LE(later, 3);  // at most the tail of a call already under way
}

TEST(RiderAudio, IdleGapsFollowTheDelay) {
    // With a delay d, two calls are d to 2d + 1 s apart: over 20 s with d = 4 that is 2 to 5 calls.
    RiderVoice v;
    v.data.idleSoundsDelay = 4;
    v.Init();
    // 1200 frames are 20 s. Gaps of at most 9 s leave room for two calls, and gaps of at least 4 s
    // for no more than five.
    const int calls = v.IdleCallsOver(1200);
    EXPECT_GE(calls, 2);
    EXPECT_LE(calls, 5);
}

TEST(RiderAudio, EmptyIdleListEndsTheSequenceUntilMovementStopsIt) {
    RiderVoice v;
    v.data.idleSounds.clear();
    v.Init();
    // The idle source is started by hand as a marker: if the sequence got as far as stopping it,
    // the check below would notice.
    v.idle->SetClip(TestClip("t_idleLoop", 1.0f));
    v.idle->loop = true;
    v.idle->Play();
    v.audio->PlayMovementSound(false, false);
    EXPECT_FALSE(v.audio->IdleSequenceRunning());
    EXPECT_TRUE(v.idle->isPlaying()) << "an empty list ends before the idle source is touched";
    v.Frames(10);
    EXPECT_EQ(v.Effects(), Clips{});
}

// One event and the state it must leave behind, starting from a walking loop and an idle source
// that are both playing. The action is a plain function pointer, so the lambdas in the table
// cannot capture anything.
struct EventCase {
    const char* name;
    void (*act)(AnimalAudio&);
    std::string oneShot;  // on the effect source afterwards
    bool loopPlays;       // the walking loop, playing before
    bool idlePlays;       // the idle source, playing before
};

class OneShots : public ::testing::TestWithParam<EventCase> {};

TEST_P(OneShots, PlayOnTheEffectSource) {
    const EventCase& c = GetParam();
    RiderVoice v;
    v.Init();
    v.audio->PlayMovementSound(true, false);
    // Started after the movement call, so that only the event under test can be what stops it.
    v.idle->SetClip(TestClip("t_idleLoop", 1.0f));
    v.idle->loop = true;
    v.idle->Play();
    c.act(*v.audio);
    EXPECT_EQ(v.Effects(), Clips{c.oneShot});
    EXPECT_EQ(v.loop->isPlaying(), c.loopPlays);
    EXPECT_EQ(v.idle->isPlaying(), c.idlePlays);
}

// A jump stops both the loop and the idle source, a landing only the idle source, and a dash or a
// hurt neither.
INSTANTIATE_TEST_SUITE_P(
    RiderAudio, OneShots,
    ::testing::Values(
        EventCase{"jump", [](AnimalAudio& a) { a.PlayJumpSound(true); }, "t_jump", false, false},
        // A landing leaves the movement loop alone.
        EventCase{"landing", [](AnimalAudio& a) { a.PlayJumpSound(false); }, "t_land", true, false},
        EventCase{"dash", [](AnimalAudio& a) { a.PlayDashSound(); }, "t_dash", true, true},
        EventCase{"hurt", [](AnimalAudio& a) { a.PlayHurtSound(); }, "t_hurt", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RiderAudio, OneShotsOverlapAndEndAfterTheirLength) {
    RiderVoice v;
    v.Init();
    v.audio->PlayDashSound();
    // Six frames are 0.1 s, so the second dash starts while the first, 0.3 s long, is still
    // playing. A one-shot must add a voice and not replace the one before it.
    v.Frames(6);
    v.audio->PlayDashSound();
    v.audio->PlayHurtSound();
    EXPECT_EQ(v.Effects(), (Clips{"t_dash", "t_dash", "t_hurt"}));
    v.Frames(14);  // 0.33 s after the first: it is over, the others are not
    EXPECT_EQ(v.Effects(), (Clips{"t_dash", "t_hurt"}));
    // The later two are now 24 frames, or 0.4 s, old and past their 0.3 s.
    v.Frames(10);
    EXPECT_EQ(v.Effects(), Clips{});
}

TEST(RiderAudio, DisableSoundsMutesLoopAndIdleButLetsOneShotsPlay) {
    RiderVoice v;
    v.data.idleSoundsDelay = 0;
    v.Init();
    v.audio->PlayMovementSound(false, false);
    ASSERT_TRUE(v.audio->IdleSequenceRunning());
    // Moving starts the loop, so that DisableSounds has one to stop.
    v.audio->PlayMovementSound(true, false);
    v.audio->DisableSounds();
    EXPECT_FALSE(v.loop->isPlaying());
    EXPECT_FLOAT_EQ(v.loop->volume, 0);
    EXPECT_FLOAT_EQ(v.idle->volume, 0);
    EXPECT_FALSE(v.audio->IdleSequenceRunning());
    // The effect source keeps its volume, so a one-shot can still be started after the others are
    // muted.
    v.audio->PlayDashSound();
    EXPECT_EQ(v.Effects(), Clips{"t_dash"});
}

// With no sources Init logs an error, and each later call has to return without using the null
// pointers.
TEST(RiderAudio, MissingSourcesSilenceTheModule) {
    RiderVoice v(false);
    LogCapture log;
    v.Init();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Please assign audio sources (Rider)"));
    v.audio->PlayMovementSound(true, true);
    v.audio->PlayMovementSound(false, false);
    v.audio->PlayJumpSound(true);
    v.audio->PlayHurtSound();
    v.audio->DisableSounds();
    v.Frames(5);
    EXPECT_FALSE(v.audio->IdleSequenceRunning());
    // There is no source to ask, so the audio module itself is asked whether a voice was taken.
    EXPECT_EQ(v.engine.Module<AudioModule>().VoicesInUse(), 0);
}

TEST(RiderAudio, ARiderWithoutClipsPlaysNothing) {
    RiderVoice v;
    v.data = AnimalAudioData{};
    v.Init();
    v.audio->PlayMovementSound(true, true);
    v.audio->PlayJumpSound(true);
    v.audio->PlayJumpSound(false);
    v.audio->PlayDashSound();
    v.audio->PlayHurtSound();
    v.audio->PlayMovementSound(false, false);
    // Two seconds of standing, so that a delayed idle call would have had time to start.
    v.Frames(120);
    EXPECT_EQ(v.engine.Module<AudioModule>().VoicesInUse(), 0);
}

TEST(RiderAudio, InitMakesEveryClipItMayPlaySoNoneIsSynthesisedMidRide) {
    // Clips of this test's own, so that no earlier test has made them; each counts its syntheses.
    static int made = 0;
    auto counted = [](const std::string& name) {
        ClipLibrary::Instance().Define(name, [] {
            ++made;
            // 4410 samples at 44100 per second make a clip of 0.1 s.
            return ClipSamples::FromFloat(std::vector<float>(4410, 0.1f), 44100, 1);
        });
        return name;
    };
    RiderVoice v;
    v.data.walkSound = Detail(counted("t_made_walk"));
    v.data.runSound = Detail(counted("t_made_run"));
    v.data.jumpSound = Detail(counted("t_made_jump"));
    v.data.landSound = Detail(counted("t_made_land"));
    v.data.dashSound = Detail(counted("t_made_dash"));
    v.data.hitSounds = {Detail(counted("t_made_hurt"))};
    v.data.idleSounds = {Detail(counted("t_made_idle1")), Detail(counted("t_made_idle2"))};
    // Counting starts here, so the clips made next are Init's work: five single sounds, one hurt
    // and two idle ones make 8.
    made = 0;
    v.Init();
    EXPECT_EQ(made, 8);
    v.audio->PlayMovementSound(true, false);
    v.audio->PlayMovementSound(true, true);
    v.audio->PlayJumpSound(true);
    v.audio->PlayJumpSound(false);
    v.audio->PlayDashSound();
    v.audio->PlayHurtSound();
    // Ten seconds of standing give the idle calls, picked at random, a chance to ask for their
    // clips too.
    v.IdleCallsOver(600);
    EXPECT_EQ(made, 8);
}

// The controller's side: which calls reach the rider's voice, and when.
struct VoicedRider : RiderWorld {
    AnimalAudio* audio = nullptr;
    AudioSource* loop = nullptr;
    AudioSource* effect = nullptr;
    VoicedRider() {
        data.audioData.walkSound = Detail(TestClip("t_walk", 1.0f));
        data.audioData.runSound = Detail(TestClip("t_run", 1.0f));
        data.audioData.jumpSound = Detail(TestClip("t_jump", 0.3f));
        data.audioData.landSound = Detail(TestClip("t_land", 0.3f));
        data.healthData.health = 10;
        FlatGround();
        BuildRider();
        audio = rider->AddComponent<AnimalAudio>();
        loop = scene.CreateObject("Loop", &rider->transform())->AddComponent<AudioSource>();
        effect = scene.CreateObject("Effect", &rider->transform())->AddComponent<AudioSource>();
        audio->loopSource = loop;
        audio->idleSoundSource = scene.CreateObject("Idle", &rider->transform())->AddComponent<AudioSource>();
        audio->effectSource = effect;
        controller->animalAudio = audio;
    }
};

struct SpeedCase {
    float speed;
    bool grounded;
    std::string loop;  // playing afterwards; empty: none
};

class GaitBySpeed : public ::testing::TestWithParam<SpeedCase> {};

// Calls one controller frame with a chosen motor state and reads the loop that results. No step
// runs after the two motor fields are set, so the motor has no chance to replace them.
TEST_P(GaitBySpeed, PicksTheLoopFromTheNormalisedSpeed) {
    const SpeedCase& c = GetParam();
    VoicedRider w;
    w.Settle();
    w.driver->controller = nullptr;  // the test runs the controller's frame itself
    w.driver->direct = true;
    w.motor->IsGrounded = c.grounded;
    w.motor->NormalizedVelocity = c.speed;
    w.controller->InputLoop();
    // The clip name stays on a stopped source, so it counts only while the source is playing.
    EXPECT_EQ(w.loop->isPlaying() ? w.loop->clip() : "", c.loop);
}

// Both limits are exclusive: 0.2 is still silent and 0.21 walks, 0.5 still walks and 0.51 runs. In
// the air there is no loop even at 0.9.
INSTANTIATE_TEST_SUITE_P(RiderAudio, GaitBySpeed,
                         ::testing::Values(SpeedCase{0.2f, true, ""}, SpeedCase{0.21f, true, "t_walk"},
                                           SpeedCase{0.5f, true, "t_walk"}, SpeedCase{0.51f, true, "t_run"},
                                           SpeedCase{0.9f, false, ""}));

TEST(RiderAudio, ControllerVoicesJumpLandingAndGoesQuietAtDeath) {
    VoicedRider w;
    auto* health = w.rider->AddComponent<AnimalHealth>();
    w.controller->animalHealth = health;
    w.Settle();
    w.controller->Jump();
    // A jump clip lasts only 0.3 s, so it is looked for after each step and not once at a fixed
    // time.
    ASSERT_TRUE(w.StepUntil(
        [&] {
            const Clips c = w.effect->PlayingClips();
            return std::find(c.begin(), c.end(), "t_jump") != c.end();
        },
        50));
    ASSERT_TRUE(w.StepUntil(
        [&] {
            const Clips c = w.effect->PlayingClips();
            return std::find(c.begin(), c.end(), "t_land") != c.end();
        },
        150));
    // The rider moves only after landing, since the loop is silent in the air.
    w.driver->move = {1, 0};
    ASSERT_TRUE(w.StepUntil([&] { return w.loop->isPlaying(); }, 150));
    health->TakeDamage(100, nullptr);
    w.Steps(1);
    EXPECT_FALSE(w.loop->isPlaying());
    // A rider that merely stood still would also have a stopped loop. The volume of 0 is what
    // DisableSounds leaves, so it shows that death reached that call.
    EXPECT_FLOAT_EQ(w.loop->volume, 0);
}

}  // namespace
