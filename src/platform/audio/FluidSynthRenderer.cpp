#include "platform/audio/MusicRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#if SUNDOWN_HAS_FLUIDSYNTH
#include <dlfcn.h>
#include <fluidsynth.h>
#else
#include "platform/audio/PrerenderedMusic.h"
#endif

namespace {

#if SUNDOWN_HAS_FLUIDSYNTH

// FluidSynth loads a SoundFont's samples and mixes its effects on OpenMP threads, a team as large as
// the machine. For our small font that is no faster (measured: the same wall time) and the team's
// threads then spin-wait, costing close to a core-second per song beside the game. OpenMP's thread
// count is a setting of the calling thread, so the worker that renders asks for a team of one; the
// runtime is looked up rather than linked, as FluidSynth may be built without it.
void RenderOnThisThreadOnly() {
    using SetThreads = void (*)(int);
    static const auto setThreads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    if (setThreads) setThreads(1);
}

std::filesystem::path SoundFontPath() {
    if (const char* env = std::getenv("SUNDOWN_SOUNDFONT"); env && *env) return env;
    std::error_code ec;
    for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
        if (std::filesystem::is_regular_file(p, ec)) return p;
    return "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

class FluidSynthRenderer : public MusicRenderer {
public:
    FluidSynthRenderer() : soundFont_(SoundFontPath()) {
        // FluidSynth's informational chatter would land on stderr; only its errors are worth it.
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    }

    bool Available(std::string& why) const override {
        std::error_code ec;
        if (std::filesystem::is_regular_file(soundFont_, ec)) return true;
        why = "no SoundFont at " + soundFont_.string() +
              " (install timgm6mb-soundfont, or point SUNDOWN_SOUNDFONT at a .sf2 file)";
        return false;
    }

    bool Render(const Score& score, int rate, bool loop, ClipSamples& out,
                std::string& error) const override {
        // One render at a time: FluidSynth sets up process-wide tables when its first synth is made,
        // and two workers making synths at once can race there.
        static std::mutex one;
        std::lock_guard<std::mutex> hold(one);
        RenderOnThisThreadOnly();
        fluid_settings_t* settings = new_fluid_settings();
        fluid_settings_setnum(settings, "synth.sample-rate", rate);
        fluid_settings_setnum(settings, "synth.gain", 0.6);
        fluid_settings_setint(settings, "synth.reverb.active", 1);
        fluid_settings_setint(settings, "synth.chorus.active", 0);
        fluid_settings_setint(settings, "synth.threadsafe-api", 0);
        fluid_synth_t* synth = new_fluid_synth(settings);
        const bool ok = synth && fluid_synth_sfload(synth, soundFont_.string().c_str(), 1) != FLUID_FAILED;
        if (!ok) {
            error = "FluidSynth could not load " + soundFont_.string();
            if (synth) delete_fluid_synth(synth);
            delete_fluid_settings(settings);
            return false;
        }
        fluid_synth_set_reverb_group_roomsize(synth, -1, 0.55);
        fluid_synth_set_reverb_group_level(synth, -1, 0.6);

        struct Ev {
            long long frame;
            bool on;
            int channel, key, velocity;
        };
        std::vector<Ev> events;
        for (const ScoreTrack& t : score.tracks) {
            fluid_synth_program_change(synth, t.channel, t.program);
            fluid_synth_cc(synth, t.channel, 7, t.volume);
            fluid_synth_cc(synth, t.channel, 10, t.pan);
            fluid_synth_cc(synth, t.channel, 91, t.reverb);
            for (const ScoreNote& n : t.notes) {
                const auto at = static_cast<long long>(std::llround(score.SecondsAt(n.start) * rate));
                // Released a hair early so repeated notes re-strike cleanly.
                const double held = std::max(0.02, score.SecondsAt(n.beats) - 0.015);
                const auto off = at + static_cast<long long>(std::llround(held * rate));
                for (int k : n.keys) {
                    events.push_back({at, true, t.channel, k, t.velocity});
                    events.push_back({off, false, t.channel, k, 0});
                }
            }
        }
        // At equal times note-offs go first, so a re-struck key is not cut by its own release.
        std::stable_sort(events.begin(), events.end(), [](const Ev& a, const Ev& b) {
            return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
        });

        const auto body = static_cast<long long>(std::llround(score.seconds() * rate));
        const long long tail = static_cast<long long>(rate) * 3;  // reverb and releases ring on
        const long long total = body + tail;
        std::vector<float> left(static_cast<std::size_t>(total)), right(static_cast<std::size_t>(total));
        long long pos = 0;
        std::size_t next = 0;
        while (pos < total) {
            if (Cancelled()) {
                delete_fluid_synth(synth);
                delete_fluid_settings(settings);
                error = "cancelled";
                return false;
            }
            while (next < events.size() && events[next].frame <= pos) {
                const Ev& e = events[next++];
                if (e.on) fluid_synth_noteon(synth, e.channel, e.key, e.velocity);
                else fluid_synth_noteoff(synth, e.channel, e.key);
            }
            long long until = next < events.size() ? std::min(events[next].frame, total) : total;
            until = std::min(until, pos + 4096);
            const int n = static_cast<int>(std::max(1LL, until - pos));
            fluid_synth_write_float(synth, n, left.data() + pos, 0, 1, right.data() + pos, 0, 1);
            pos += n;
        }
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);

        long long length = total;
        if (loop && body > 0) {
            for (long long i = body; i < total; ++i) {
                left[static_cast<std::size_t>(i % body)] += left[static_cast<std::size_t>(i)];
                right[static_cast<std::size_t>(i % body)] += right[static_cast<std::size_t>(i)];
            }
            length = body;
        }
        // Peak a little under full scale: loud enough to sit under the effects, never clipped.
        float peak = 0;
        for (long long i = 0; i < length; ++i)
            peak = std::max({peak, std::fabs(left[static_cast<std::size_t>(i)]),
                             std::fabs(right[static_cast<std::size_t>(i)])});
        const float gain = peak > 0 ? 0.7f / peak : 1.0f;
        std::vector<float> inter(static_cast<std::size_t>(length) * 2);
        for (long long i = 0; i < length; ++i) {
            inter[static_cast<std::size_t>(2 * i)] = left[static_cast<std::size_t>(i)] * gain;
            inter[static_cast<std::size_t>(2 * i + 1)] = right[static_cast<std::size_t>(i)] * gain;
        }
        out = ClipSamples::FromFloat(inter, rate, 2);
        return true;
    }

private:
    std::filesystem::path soundFont_;
};

#endif

}  // namespace

std::unique_ptr<MusicRenderer> MusicRenderer::CreateDefault() {
#if SUNDOWN_HAS_FLUIDSYNTH
    return std::make_unique<FluidSynthRenderer>();
#else
    return std::make_unique<PrerenderedMusic>();
#endif
}
