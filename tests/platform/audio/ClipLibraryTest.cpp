#include "EngineFixture.h"
#include "platform/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/audio/WavFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
