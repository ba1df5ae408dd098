/*
 * Drives audio sources, the mixer and the wave output through an engine built per test, and checks
 * what they report. A typical test defines a clip, sets it on a source, plays it and then steps
 * whole frames of 1/60 s, so a clip's end falls on a predictable frame. Frame counts are chosen
 * just short of or just past a clip's length, and changing a length or pitch means recounting
 * them. Clip names live in a process-wide library shared by the tests, whereas sources and voices
 * belong to the engine of one test.
 */
#include "EngineFixture.h"
#include "TestClips.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clips = std::vector<std::string>;

// Each test makes its own as a local, so voices in use start from an engine no other test has
// touched. The sources handed out belong to the scene, and the raw pointers must not be used after
// this object is gone.
struct Sources : EngineFixture {
    AudioSource* Source(const std::string& name = "Source") {
        return scene.CreateObject(name)->AddComponent<AudioSource>();
    }
    AudioModule& audio() { return engine.Module<AudioModule>(); }
};

// Without a device a source keeps its state and its clips run their length on the frame clock.
TEST(AudioSource, KeepsItsStateWithoutADevice) {
    Sources s;
    AudioSource* a = s.Source();
    a->SetClip(TestClip("s_half", 0.5f));
    EXPECT_FALSE(a->isPlaying());
    a->Play();
    EXPECT_TRUE(a->isPlaying());
    s.Frames(29);  // 0.48 s
    EXPECT_TRUE(a->isPlaying());
    // That makes 31 frames, or 0.517 s, just past the 0.5 s clip.
    s.Frames(2);
    EXPECT_FALSE(a->isPlaying()) << "a clip played once ends after its length";
    a->loop = true;
    a->Play();
    // Two seconds, four times the clip's length, so a source that failed to loop would have ended
    // long before.
    s.Frames(120);
    EXPECT_TRUE(a->isPlaying()) << "a looping clip plays on";
    a->Stop();
    EXPECT_FALSE(a->isPlaying());
}

TEST(AudioSource, PitchSetsHowFastAClipRuns) {
    Sources s;
    AudioSource* a = s.Source();
    a->SetClip(TestClip("s_half", 0.5f));
    a->pitch = 2;
    a->Play();
    // At pitch 2 the 0.5 s clip lasts 0.25 s, which is 15 frames; the 16th is the margin.
    s.Frames(16);
    EXPECT_FALSE(a->isPlaying());
}

TEST(AudioSource, TimeScaleDoesNotSlowSound) {
    Sources s;
    AudioSource* a = s.Source();
    a->SetClip(TestClip("s_half", 0.5f));
    a->Play();
    // With game time stopped, the clip can only end if its position advances on unscaled time. The
    // 31 frames are the same count that ends a 0.5 s clip at normal speed.
    Time::SetTimeScale(0);
    s.Frames(31);
    EXPECT_FALSE(a->isPlaying());
}

struct ClipChange {
    // Becomes part of the generated test's name, so it must be unique in its list and hold only
    // letters, digits and underscores.
    const char* name;
    std::string newClip;
    bool stillPlaying;
};

class ChangingTheClip : public ::testing::TestWithParam<ClipChange> {};

TEST_P(ChangingTheClip, StopsAPlayingSourceOnlyForADifferentClip) {
    Sources s;
    AudioSource* a = s.Source();
    a->SetClip(TestClip("s_loopA", 1.0f));
    // Called only to define the clip, so that the "other" case switches to a name the library
    // knows.
    TestClip("s_loopB", 1.0f);
    a->loop = true;
    a->Play();
    a->SetClip(GetParam().newClip);
    EXPECT_EQ(a->isPlaying(), GetParam().stillPlaying);
    EXPECT_EQ(a->clip(), GetParam().newClip);
}

INSTANTIATE_TEST_SUITE_P(AudioSource, ChangingTheClip,
                         ::testing::Values(ClipChange{"same", "s_loopA", true},
                                           ClipChange{"other", "s_loopB", false},
                                           ClipChange{"none", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioSource, OneShotsOverlapWithTheClipAndEachOther) {
    Sources s;
    AudioSource* a = s.Source();
    a->SetClip(TestClip("s_loopA", 1.0f));
    a->loop = true;
    a->Play();
    a->PlayOneShot(TestClip("s_short", 0.1f), 0.5f);
    a->PlayOneShot("s_short");
    EXPECT_EQ(a->PlayingClips(), (Clips{"s_loopA", "s_short", "s_short"}));
    EXPECT_TRUE(a->isPlaying());
    // Seven frames are 0.117 s, enough to end both 0.1 s one-shots while the looping clip carries
    // on.
    s.Frames(7);
    EXPECT_EQ(a->PlayingClips(), Clips{"s_loopA"});
    a->PlayOneShot("");  // no clip: nothing
    EXPECT_EQ(a->PlayingClips(), Clips{"s_loopA"});
}

TEST(AudioSource, AFullPoolTakesOverItsOldestOneShot) {
    Sources s;
    AudioSource* a = s.Source("A");
    AudioSource* b = s.Source("B");
    b->SetClip(TestClip("s_loopA", 1.0f));
    b->loop = true;
    // Started before the one-shots, so this is the oldest voice of all. Its survival shows that
    // age alone does not decide which voice is taken.
    b->Play();
    TestClip("s_first", 1.0f);
    TestClip("s_more", 1.0f);
    a->PlayOneShot("s_first");
    // The clip of B, "s_first" and these kVoices - 1 one-shots ask for kVoices + 1 voices, one
    // more than the pool has. The last request therefore has to take a voice over. No frame runs
    // in between, so none can come free by ending.
    for (int i = 1; i < AudioModule::kVoices; ++i) a->PlayOneShot("s_more");
    EXPECT_EQ(s.audio().VoicesInUse(), AudioModule::kVoices);
    const Clips playing = a->PlayingClips();
    EXPECT_EQ(playing.size(), static_cast<std::size_t>(AudioModule::kVoices - 1));
    EXPECT_EQ(std::count(playing.begin(), playing.end(), "s_first"), 0) << "the oldest one-shot gave way";
    EXPECT_TRUE(b->isPlaying()) << "a source's own clip is never taken";
}

// Three sources take the first three voices; whichever of them ends first (the first, a middle or
// the last voice), the other two still run their full length, and a clip started afterwards in
// the freed voice runs its own.
struct FirstToEnd {
    const char* name;
    int shortOne;  // the source whose clip is short
};
// Found by GoogleTest through argument-dependent lookup; failure messages then show the case name
// instead of the struct's raw bytes.
void PrintTo(const FirstToEnd& c, std::ostream* os) { *os << c.name; }

class VoicesInUse : public ::testing::TestWithParam<FirstToEnd> {};

TEST_P(VoicesInUse, EveryOtherVoiceRunsItsLengthWhicheverEndsFirst) {
    Sources s;
    TestClip("s_short_half", 0.5f);
    TestClip("s_whole", 1.0f);
    TestClip("s_quarter", 0.25f);
    AudioSource* sources[3] = {s.Source("A"), s.Source("B"), s.Source("C")};
    for (int i = 0; i < 3; ++i) {
        sources[i]->SetClip(i == GetParam().shortOne ? "s_short_half" : "s_whole");
        // Playing in index order is what ties source i to voice i, on which the case names rely.
        sources[i]->Play();
    }
    s.Frames(31);  // 0.52 s
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sources[i]->isPlaying(), i != GetParam().shortOne) << "source " << i << " at 0.52 s";
    EXPECT_EQ(s.audio().VoicesInUse(), 2);
    AudioSource* late = s.Source("Late");
    late->SetClip("s_quarter");
    late->Play();
    // The late clip lasts 15 frames from frame 31, so it should end around frame 46. Frame 41
    // catches it still playing, and frame 61 is past both its end and the 60 frames of the whole
    // clips.
    s.Frames(10);  // 0.69 s
    EXPECT_TRUE(late->isPlaying());
    s.Frames(20);  // 1.02 s
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(sources[i]->isPlaying()) << "source " << i << " at 1.02 s";
    EXPECT_FALSE(late->isPlaying());
    EXPECT_EQ(s.audio().VoicesInUse(), 0);
}

INSTANTIATE_TEST_SUITE_P(AudioSource, VoicesInUse,
                         ::testing::Values(FirstToEnd{"FirstVoice", 0}, FirstToEnd{"MiddleVoice", 1},
                                           FirstToEnd{"LastVoice", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioSource, DisablingOrDestroyingStopsEverything) {
    Sources s;
    AudioSource* a = s.Source();
    a->SetClip(TestClip("s_loopA", 1.0f));
    a->loop = true;
    a->Play();
    a->PlayOneShot(TestClip("s_short", 0.1f));
    a->gameObject().SetActive(false);
    // Read without stepping a frame: deactivation must free the looping clip's voice and the
    // one-shot's at once.
    EXPECT_EQ(s.audio().VoicesInUse(), 0);
    a->Play();
    EXPECT_FALSE(a->isPlaying()) << "an inactive source does not play";
    a->gameObject().SetActive(true);
    a->Play();
    s.engine.Destroy(&a->gameObject());
    // After Destroy the count is read only once a frame has run, unlike after SetActive above.
    s.Frames(1);
    EXPECT_EQ(s.audio().VoicesInUse(), 0);
}

TEST(AudioSource, PlayOnAwakeStartsWhenEnabled) {
    Sources s;
    // Holds back activation until the batch ends, so the clip, playOnAwake and loop are all set by
    // the time the source wakes.
    s.engine.BeginActivationBatch();
    AudioSource* a = s.Source();
    a->SetClip(TestClip("s_loopA", 1.0f));
    a->playOnAwake = true;
    a->loop = true;
    s.engine.EndActivationBatch();
    EXPECT_TRUE(a->isPlaying());
}

TEST(AudioSource, ASourceMakesItsClipAsItAwakes) {
    Sources s;
    // Shared with the generator, which the library keeps after this test returns; a plain local
    // captured by reference would dangle.
    auto made = std::make_shared<int>(0);
    // A name of its own each run: the library is process-wide and keeps what it made.
    static int run = 0;
    const std::string name = "s_made_on_awake_" + std::to_string(run++);
    ClipLibrary::Instance().Define(name, [made] {
        ++*made;
        return ClipSamples::FromFloat(std::vector<float>(441, 0.25f), 44100, 1);
    });
    s.engine.BeginActivationBatch();
    AudioSource* a = s.Source();
    a->SetClip(name);
    s.engine.EndActivationBatch();
    EXPECT_EQ(*made, 1) << "made with the scene, not at the first play";
    a->Play();
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(*made, 1);
}

TEST(AudioSource, AnUnknownClipPlaysNothingAndIsReportedOnce) {
    Sources s;
    AudioSource* a = s.Source();
    // Opened before the name is first used, so a warning from SetClip, Play or PlayOneShot would
    // be counted; the three plays together may give just one.
    LogCapture log;
    a->SetClip("no_such_clip_anywhere");
    a->Play();
    a->Play();
    a->PlayOneShot("no_such_clip_anywhere");
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

// The mixer's levels in decibels, as sources hear them.
struct MixCase {
    const char* name;
    float masterDb, groupDb;  // set through the exposed parameters
    float volume;
    bool mute;
    float expected;  // the source's effective volume
};

class MixerLevels : public ::testing::TestWithParam<MixCase> {};

AudioMixer MakeMixer() {
    AudioMixer m;
    m.name = "TestMixer";
    // Each entry gives the group's name, its parent, the parameter that exposes its level, and the
    // authored level in decibels. Music sits beside Effects, so its -6 must not affect a source in
    // Effects.
    m.groups = {{"Master", "", "MasterVolume", 0},
                {"Effects", "Master", "SoundsVolume", 0},
                {"Music", "Master", "MusicVolume", -6}};
    return m;
}

// The expected value is the source's volume, limited to 1, times 10^(dB/20) for the group and its
// parent. In "stacked", two levels of -6.0206 dB halve the sound twice, and 0.8 * 0.5 * 0.5 gives
// 0.2. In "capped", 40 dB would be a gain of 100, but 0.01 comes out as 0.1, so the gain stops at
// 10, which is 20 dB.
TEST_P(MixerLevels, ApplyDownTheGroupTree) {
    const MixCase& c = GetParam();
    Sources s;
    AudioMixer mixer = MakeMixer();
    ASSERT_TRUE(mixer.SetFloat("MasterVolume", c.masterDb));
    ASSERT_TRUE(mixer.SetFloat("SoundsVolume", c.groupDb));
    AudioSource* a = s.Source();
    a->mixer = &mixer;
    a->group = "Effects";
    a->volume = c.volume;
    a->mute = c.mute;
    EXPECT_NEAR(a->EffectiveVolume(), c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    AudioMixer, MixerLevels,
    ::testing::Values(MixCase{"unity", 0, 0, 1, false, 1}, MixCase{"minus6", 0, -6.0206f, 1, false, 0.5f},
                      MixCase{"stacked", -6.0206f, -6.0206f, 0.8f, false, 0.2f},
                      MixCase{"muted80", 0, -80, 1, false, 0}, MixCase{"belowFloor", 0, -200, 1, false, 0},
                      MixCase{"capped", 0, 40, 0.01f, false, 0.1f}, MixCase{"sourceMute", 0, 0, 1, true, 0},
                      MixCase{"volumeClamped", 0, 0, 3, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioMixer, ParametersReadBackClampedAndUnknownOnesAreReported) {
    AudioMixer m = MakeMixer();
    // Starts at a value that is neither the authored level nor a clamped one, so a read that wrote
    // nothing would show.
    float db = 1;
    ASSERT_TRUE(m.GetFloat("MusicVolume", db));
    EXPECT_FLOAT_EQ(db, -6) << "the authored level until set";
    m.SetFloat("MusicVolume", -120);
    m.GetFloat("MusicVolume", db);
    EXPECT_FLOAT_EQ(db, -80);
    m.ClearFloat("MusicVolume");
    m.GetFloat("MusicVolume", db);
    EXPECT_FLOAT_EQ(db, -6);
    LogCapture log;
    EXPECT_FALSE(m.SetFloat("Nope", 0));
    EXPECT_FALSE(m.SetFloat("Nope", 0));
    EXPECT_FALSE(m.GetFloat("Nope", db));
    // Setting and getting share one record of reported names, so three failed calls on "Nope" warn
    // once.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    // An unknown group passes sound through at unity instead of silencing it.
    EXPECT_FLOAT_EQ(m.GroupGain("Nowhere"), 1);
    EXPECT_FLOAT_EQ(m.GroupGain(""), 1);
}

// A and B name each other as parent, so a walk up the tree that only stops at a root would never
// return. The test asks just for a positive gain, leaving open how often each level is counted.
TEST(AudioMixer, AParentCycleInContentEnds) {
    AudioMixer m;
    m.groups = {{"A", "B", "", -6.0206f}, {"B", "A", "", 0}};
    EXPECT_GT(m.GroupGain("A"), 0);
}

// The loopback output: what the mix really sounds like, sample-exact with the game clock.
TEST(AudioOutput, WaveFileHoldsTheSoundsThatPlayed) {
    Sources s;
    // The process id keeps test runs going on at the same time from writing to one file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("sundown_audio_output_" + std::to_string(::getpid()) + ".wav");
    std::string error;
    ASSERT_TRUE(s.audio().Open(AudioOutput::WaveFile, file, error)) << error;
    AudioSource* a = s.Source();
    s.Frames(30);  // 0.5 s of silence
    a->PlayOneShot(TestClip("s_tone", 0.25f, 0.5f, 440));
    s.Frames(30);  // the tone, then silence
    // Closed before reading, so that the file is complete.
    s.audio().Close();
    ClipSamples out;
    ASSERT_TRUE(wav::Read(file, out, error)) << error;
    std::filesystem::remove(file);
    ASSERT_EQ(out.channels, 2);
    EXPECT_EQ(out.frames(), 44100u);  // one second at 60 frames a second, no sample lost
    // Root mean square level over a span in seconds, with full scale as 1. Samples of the two
    // channels are interleaved, so the frame index is truncated first and then doubled, which
    // keeps a span starting on the first channel: 1.0 s is frame 44100 and index 88200.
    auto rms = [&](double from, double to) {
        double sum = 0;
        const std::size_t a0 = static_cast<std::size_t>(from * 44100) * 2,
                          a1 = static_cast<std::size_t>(to * 44100) * 2;
        for (std::size_t i = a0; i < a1; ++i) sum += static_cast<double>(out.samples[i]) * out.samples[i];
        return std::sqrt(sum / static_cast<double>(a1 - a0)) / 32768.0;
    };
    // The tone runs from 0.5 s to 0.75 s. The spans stay clear of both edges, so a slight shift at
    // the start or end does not decide the result.
    EXPECT_LT(rms(0.0, 0.49), 1e-4);
    EXPECT_GT(rms(0.55, 0.7), 0.1);
    EXPECT_LT(rms(0.8, 1.0), 1e-4);
}

TEST(AudioOutput, AnUnwritableWaveFileIsAnError) {
    Sources s;
    std::string error;
    EXPECT_FALSE(s.audio().Open(AudioOutput::WaveFile, "/nonexistent-dir/x.wav", error));
    // The message must name the path, and the failed open must leave the module without a device.
    EXPECT_NE(error.find("/nonexistent-dir/x.wav"), std::string::npos) << error;
    EXPECT_FALSE(s.audio().hasDevice());
}

}  // namespace
