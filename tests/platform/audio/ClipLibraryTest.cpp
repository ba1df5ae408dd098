#include "EngineFixture.h"
#include "platform/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/audio/PrerenderedMusic.h"
#include "platform/audio/Score.h"
#include "platform/audio/WavFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The clip library on a content directory of the test's own, put back afterwards.
struct OwnContent {
    // One directory a process: ctest runs the cases side by side.
    fs::path dir = fs::temp_directory_path() / ("sundown-clips-" + std::to_string(::getpid()));
    fs::path before = ClipLibrary::Instance().contentDirectory();
    OwnContent() {
        fs::remove_all(dir);
        fs::create_directories(dir / "sounds");
        fs::create_directories(dir / "music");
        ClipLibrary::Instance().SetContentDirectory(dir);
    }
    ~OwnContent() {
        ClipLibrary& lib = ClipLibrary::Instance();
        lib.SetContentDirectory(before);
        lib.SetRenderMusic(false);
        lib.SetMusicRenderer(nullptr);
        fs::remove_all(dir);
    }
    void WriteWav(const std::string& name, std::vector<std::int16_t> samples) const {
        wav::Writer w;
        std::string error;
        ASSERT_TRUE(w.Open(dir / "sounds" / (name + ".wav"), 22050, 1, error));
        w.Append(samples.data(), samples.size());
        ASSERT_TRUE(w.Close());
    }
    void Write(const fs::path& file, const std::string& text) const { std::ofstream(dir / file) << text; }
};

TEST(ClipLibrary, AWavFileReplacesTheSynthesisedSoundOfItsName) {
    OwnContent c;
    c.WriteWav("hoof_walk", {100, -100, 200});
    AudioClip* clip = ClipLibrary::Instance().Get("hoof_walk");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->data.samples, (std::vector<std::int16_t>{100, -100, 200}));
    EXPECT_EQ(clip->data.sampleRate, 22050);
}

TEST(ClipLibrary, ABrokenFileIsReportedAndTheBuiltInSoundPlays) {
    OwnContent c;
    c.Write("sounds/hoof_run.wav", "not a wave");
    LogCapture log;
    AudioClip* clip = ClipLibrary::Instance().Get("hoof_run");
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->data.samples.size(), 1000u);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_NE(log.Lines()[0].message.find("hoof_run.wav: not a RIFF WAVE file"), std::string::npos);
}

TEST(ClipLibrary, APreparedClipIsMadeOnceBeforeItPlaysAndUnknownNamesAreReportedWhenPlayed) {
    OwnContent content;
    ClipLibrary& lib = ClipLibrary::Instance();
    auto made = std::make_shared<int>(0);
    lib.Define("test_prepared_clip", [made] {
        ++*made;
        return ClipSamples::FromFloat(std::vector<float>(441, 0.25f), 44100, 1);
    });
    LogCapture log;
    lib.Prepare("test_prepared_clip");
    EXPECT_EQ(*made, 1);
    AudioClip* clip = lib.Get("test_prepared_clip");
    ASSERT_NE(clip, nullptr);
    lib.Prepare("test_prepared_clip");
    EXPECT_EQ(lib.Get("test_prepared_clip"), clip);
    EXPECT_EQ(*made, 1);
    // Preparing says nothing of names that make no clip; playing them reports them, once.
    for (const char* name : {"no_such_prepared_clip", "../outside", ""}) lib.Prepare(name);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(lib.Get("no_such_prepared_clip"), nullptr);
    EXPECT_EQ(lib.Get("no_such_prepared_clip"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST(ClipLibrary, NamesThatLeaveTheContentDirectoryAreRefused) {
    OwnContent c;
    LogCapture log;
    EXPECT_EQ(ClipLibrary::Instance().Get("../secret"), nullptr);
    EXPECT_EQ(ClipLibrary::Instance().Get("a/b"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST(ClipLibrary, WithoutASoundFontTheMusicIsSilentWithOneWarning) {
    OwnContent c;
    c.Write("music/Tune.score", "tempo 120\ntrack a\nC4:4 E4:4\n");
    c.Write("music/Other.score", "tempo 60\ntrack a\nC4:1\n");
    ::setenv("SUNDOWN_SOUNDFONT", (c.dir / "missing.sf2").c_str(), 1);
    ClipLibrary& lib = ClipLibrary::Instance();
    lib.SetMusicRenderer(MusicRenderer::CreateDefault());
    ::unsetenv("SUNDOWN_SOUNDFONT");
    lib.SetRenderMusic(true);
    LogCapture log;
    EngineFixture f;
    auto* s = f.scene.CreateObject("Music")->AddComponent<AudioSource>();
    s->SetClip("Tune");
    s->loop = true;
    s->Play();
    lib.Get("Other");
    f.Frames(10);
    AudioClip* tune = lib.Get("Tune");
    ASSERT_NE(tune, nullptr);
    EXPECT_EQ(tune->state, AudioClip::State::Silent);
    EXPECT_FLOAT_EQ(tune->length, 4);
    EXPECT_TRUE(s->isPlaying()) << "the source plays on, silently";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// A build without a synthesiser plays the clip rendered beside each score; one that is missing or
// broken leaves that tune silent, with a warning naming the clip.
TEST(ClipLibrary, ATuneWhosePrerenderedClipIsMissingOrBrokenIsSilentNamingTheClip) {
    OwnContent c;
    const struct {
        const char* name;
        const char* clip;  // the .ogg beside the score; null for none
        const char* says;
    } cases[] = {
        {"NoClip", nullptr, "NoClip.ogg: no such file"},
        {"BadClip", "not a vorbis stream", "BadClip.ogg: not an Ogg Vorbis file"},
    };
    ClipLibrary& lib = ClipLibrary::Instance();
    lib.SetMusicRenderer(std::make_unique<PrerenderedMusic>());
    lib.SetRenderMusic(true);
    LogCapture log;
    for (const auto& k : cases) {
        c.Write(fs::path("music") / (std::string(k.name) + ".score"), "tempo 60\ntrack a\nC4:2\n");
        if (k.clip) c.Write(fs::path("music") / (std::string(k.name) + ".ogg"), k.clip);
        ASSERT_NE(lib.Get(k.name), nullptr) << k.name;
    }
    lib.FinishPending();
    ASSERT_EQ(log.Count(LogLevel::Warning), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const AudioClip& clip = *lib.Get(cases[i].name);
        EXPECT_EQ(clip.state, AudioClip::State::Silent);
        EXPECT_FLOAT_EQ(clip.length, 2) << "silence as long as the score";
        EXPECT_NE(log.Lines()[i].message.find(cases[i].says), std::string::npos) << log.Lines()[i].message;
    }
}

// The game's own tunes, as this build plays them: the desktop renders each score with its
// synthesiser, the browser reads the clip its build rendered from the score beforehand. Either way
// the clip is the whole loop, as long as the score, and music rather than silence.
TEST(ClipLibrary, EveryTuneOfTheGamesContentPlaysAsAWholeLoop) {
    OwnContent c;
    std::map<std::string, double> scoreSeconds;
    for (const auto& e : fs::directory_iterator(fs::path(SUNDOWN_SOURCE_DIR) / "content" / "music")) {
        fs::copy_file(e.path(), c.dir / "music" / e.path().filename());  // the browser's clips too
        if (e.path().extension() != ".score") continue;
        std::ifstream in(e.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Score score;
        std::string error;
        ASSERT_TRUE(Score::Parse(text, score, error)) << e.path() << ": " << error;
        scoreSeconds[e.path().stem().string()] = score.seconds();
    }
    ASSERT_FALSE(scoreSeconds.empty());
    ClipLibrary& lib = ClipLibrary::Instance();
    lib.SetMusicRenderer(MusicRenderer::CreateDefault());
    lib.SetRenderMusic(true);
    LogCapture log;
    for (const auto& [name, seconds] : scoreSeconds) ASSERT_NE(lib.Get(name), nullptr) << name;
    lib.FinishPending();
    EXPECT_EQ(log.Lines().size(), 0u) << log.Lines()[0].message;
    for (const auto& [name, seconds] : scoreSeconds) {
        SCOPED_TRACE(name);
        const AudioClip& clip = *lib.Get(name);
        ASSERT_EQ(clip.state, AudioClip::State::Ready);
        EXPECT_EQ(clip.data.channels, 2);
        EXPECT_NEAR(clip.length, seconds, 1e-3);
        double sum = 0;
        for (std::int16_t v : clip.data.samples) sum += static_cast<double>(v) * v;
        const double rms = std::sqrt(sum / static_cast<double>(clip.data.samples.size())) / 32768.0;
        EXPECT_GT(rms, 0.03) << "near silence";
    }
}

// Quitting cancels a render under way (the clip library does so as it goes), so the game's exit
// never waits for a tune nobody will hear.
TEST(ClipLibrary, ACancelledRenderStopsAndFails) {
    auto renderer = MusicRenderer::CreateDefault();
    std::string why;
    if (!renderer->Available(why)) GTEST_SKIP() << why;
    Score score;
    std::string error;
    ASSERT_TRUE(Score::Parse("tempo 120\ntrack a\nC4:4 E4:4\n", score, error)) << error;
    ClipSamples out;
    ASSERT_TRUE(renderer->Render(score, 22050, true, out, error)) << error;
    renderer->Cancel();
    EXPECT_FALSE(renderer->Render(score, 22050, true, out, error));
    EXPECT_EQ(error, "cancelled");
}

// FluidSynth loads a SoundFont on an OpenMP team as large as the machine, whose threads then spin
// beside the game for no gain with our small font: a render keeps to the thread it runs on.
TEST(ClipLibrary, ARenderStartsNoThreadsOfItsOwn) {
    auto renderer = MusicRenderer::CreateDefault();
    std::string why;
    if (!renderer->Available(why)) GTEST_SKIP() << why;
    const auto threads = [] {
        std::error_code ec;
        return std::distance(fs::directory_iterator("/proc/self/task", ec), fs::directory_iterator());
    };
    Score score;
    std::string error;
    ASSERT_TRUE(Score::Parse("tempo 240\ntrack a\nC4:1\n", score, error)) << error;
    long before = 0, after = 0;
    bool ok = false;
    // On a thread of its own, as the clip library's worker: OpenMP's team size is a per-thread setting.
    std::thread worker([&] {
        before = threads();
        ClipSamples out;
        ok = renderer->Render(score, 22050, false, out, error);
        after = threads();
    });
    worker.join();
    ASSERT_TRUE(ok) << error;
    EXPECT_LE(after, before);
}

TEST(ClipLibrary, ABrokenScoreNamesItsFileAndLine) {
    OwnContent c;
    c.Write("music/Bad.score", "track a\nC4 Q9\n");
    LogCapture log;
    EXPECT_EQ(ClipLibrary::Instance().Get("Bad"), nullptr);
    ASSERT_GE(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].message.find("Bad.score: line 2: 'Q9' is not a note"), std::string::npos)
        << log.Lines()[0].message;
}

}  // namespace
