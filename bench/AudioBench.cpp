// Sound: mixing a busy moment of the level (the tune, the gallop loop and a burst of overlapping
// one-shots) through the loopback output that --audio-wav records with, and rendering the level
// tune from its score.
#include "Bench.h"
#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/audio/MusicRenderer.h"
#include "platform/audio/Score.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace bench;

// Two figures that don't depend on each other's results: the mix is timed and reported first, then
// the tune. Each failure prints its reason on stderr and returns, so a score that does not parse
// still leaves the mixing figure on stdout.
SUNDOWN_BENCH(audio) {
    ClipLibrary& clips = ClipLibrary::Instance();
    Engine engine;
    Scene& scene = engine.CreateScene("Bench", 1);
    engine.SetActiveScene(scene);
    AudioModule& audio = engine.Module<AudioModule>();
    const auto file = std::filesystem::temp_directory_path() / "sundown_bench_mix.wav";
    std::string error;
    if (!audio.Open(AudioOutput::WaveFile, file, error)) {
        std::fprintf(stderr, "audio: %s\n", error.c_str());
        return;
    }
    clips.FinishPending();
    auto source = [&](const char* clip, bool loop) {
        AudioSource* s = scene.CreateObject(clip)->AddComponent<AudioSource>();
        s->SetClip(clip);
        s->loop = loop;
        s->Play();
        return s;
    };
    source("SundownTrail", true);
    source("hoof_run", true);
    AudioSource* effects = scene.CreateObject("Effects")->AddComponent<AudioSource>();
    std::vector<std::int16_t> out;
    // One iteration is a whole second of sound, so nanoseconds over 1e6 give milliseconds of work
    // per second played. The sources keep playing from one repeat to the next, and the fastest of
    // the five repeats is kept.
    const double ns = MinNanosPerIteration(1, [&] {
        // One second in frames of 1/60 s, with a one-shot starting every few frames.
        for (int frame = 0; frame < 60; ++frame) {
            // Ten one-shots a second: sword_clang on frames 0, 12, 24 and so on, bow_twang on 6,
            // 18, 30 and so on, five of each.
            if (frame % 6 == 0) effects->PlayOneShot(frame % 12 ? "bow_twang" : "sword_clang", 0.5f);
            audio.Advance(1.0f / 60);
            // 735 is one frame's share of a second at 44100 Hz: 60 x 735 = 44100.
            audio.Mix(735, out);
        }
        DoNotOptimize(out);
    });
    Report("audio_mix_ms_per_second", ns / 1e6, "ms");
    // Closed before the file is removed, so the output is finished with it by then.
    audio.Close();
    std::filesystem::remove(file);

    // A file that cannot be opened reads as empty text, which goes to the parser like any other.
    std::ifstream in(clips.contentDirectory() / "music" / "SundownTrail.score");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Score score;
    if (!Score::Parse(text, score, error)) {
        std::fprintf(stderr, "audio: SundownTrail.score: %s\n", error.c_str());
        return;
    }
    auto renderer = MusicRenderer::CreateDefault();
    if (!renderer->Available(error)) {
        std::fprintf(stderr, "audio: %s\n", error.c_str());
        return;
    }
    ClipSamples tune;
    // One full render per iteration, three repeats instead of the default five.
    const double render = MinNanosPerIteration(
        1, [&] { renderer->Render(score, 44100, true, tune, error); }, 3);
    Report("music_render_ms", render / 1e6, "ms");
    // The tune's length, to set the render time against: 500 ms for a tune of 100 s would be 5 ms
    // per second of music.
    Report("music_seconds_rendered", score.seconds(), "s");
}
