/*
 * Turns the argument list of a run into a HarnessOptions and refuses combinations that cannot work
 * together. Parse handles one option per loop pass: it splits off an inline value, matches the
 * name in an if chain and lets small lambdas read and check the value; the first problem ends the
 * parse with one message. Checks across options wait until the loop is done, since options may
 * come in any order. FrameLimit folds --frames and --seconds into one count, which Parse uses for
 * its screenshot check and HarnessDrivers::Select uses as the length of a headless run.
 */
#include "app/HarnessOptions.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

// The view is copied because strtod needs a terminating NUL. Requiring `end` at that NUL refuses
// trailing text such as "2s", and isfinite refuses "inf", "nan" and overflow such as "1e999".
// `out` may be overwritten even when the result is false.
bool ParseDouble(std::string_view text, double& out) {
    if (text.empty()) return false;
    std::string s(text);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// The target type sets the range: a number too big for T fails through `ec`, and an unsigned T
// such as the seed's refuses "-1". from_chars skips no spaces and takes no leading '+', and the
// `end` check refuses leftovers such as "12a".
template <typename T>
bool ParseWhole(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

// Kept by hand next to Parse: an option added to the if chain there, or a changed bound or
// default, has to be repeated in this text.
const char* HarnessOptions::Usage() {
    return "Usage: sundown [options]\n"
           "  --headless             no window and no audio device; a fixed frame delta, as fast as it can\n"
           "  --scene NAME|INDEX     start in this scene (default: build index 0)\n"
           "  --seconds S            stop after S simulated seconds\n"
           "  --frames N             stop after N frames (with --seconds: whichever comes first)\n"
           "  --dt S                 frame delta, default 1/60 (from 1/10000 to 1/3)\n"
           "  --seed N               seed of the random numbers (default 1)\n"
           "  --input FILE           scripted input (see docs/harness.md)\n"
           "  --record FILE          write the run of the last scene played to FILE at exit\n"
           "  --replay FILE          play a recorded run back (its scene, seed, frame times and input)\n"
           "  --content DIR          content directory (default $SUNDOWN_CONTENT_DIR, else the source "
           "tree's)\n"
           "  --data-dir DIR         where the preference store lives\n"
           "  --dump FILE            write the game's state as JSON at exit\n"
           "  --screenshot FILE      save a PNG of one frame (--screenshot-at S, default the last frame)\n"
           "  --screenshot-at S      the first frame at or after S seconds\n"
           "  --size WxH             window size, or headless the frame size (default 1280x720)\n"
           "  --audio-wav FILE       write what the run sounds like to a WAV file (44.1 kHz stereo)\n"
           "  --log-file FILE        also write the log to FILE\n"
           "  --log-level LEVEL      info, warning or error\n"
           "  --ads-config-url URL   fetch the remote ads document from URL (http or https; default\n"
           "                         $SUNDOWN_ADS_CONFIG_URL, else the level's own setting)\n"
           "  --validate             check every scene, template and asset; exit 1 on any problem\n"
           "  --watch                reload the scene when a content file changes (a broken file is\n"
           "                         reported and the running scene kept)\n"
           "  --help                 show this help\n"
           "  --version              print the version\n"
           "Without --seconds or --frames a run goes on until the game quits or it is interrupted.\n";
}

// On false `o` may be partly filled, since several branches store their value before `ok` is
// looked at; callers can rely on `error` alone. An option given twice keeps its last value.
bool HarnessOptions::Parse(int argc, const char* const* argv, HarnessOptions& o, std::string& error) {
    o = HarnessOptions{};
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        // Only the first '=' splits, so `--input=a=b` gives the value "a=b". Arguments without the
        // leading "--" stay whole.
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        // These lambdas share `name`, `inlineValue`, `i` and `error` of the current pass. A false
        // result means `error` is already set.
        auto flag = [&](bool& target) {
            if (inlineValue) {
                error = fmt::format("{} takes no value", name);
                return false;
            }
            target = true;
            return true;
        };
        // The option's value: after '=' or the next argument.
        auto value = [&](std::string_view& out) {
            if (inlineValue) {
                out = *inlineValue;
            } else if (i + 1 < argc) {
                // Moving `i` on keeps the loop from reading the value as an option. The argument
                // is taken as it stands, so the -1 of `--seconds -1` arrives here and is turned
                // down by the range check.
                out = argv[++i];
            } else {
                error = fmt::format("{} needs a value (see --help)", name);
                return false;
            }
            if (out.empty()) {
                error = fmt::format("{} needs a non-empty value", name);
                return false;
            }
            return true;
        };
        // Both bounds are inclusive. ParseDouble lets no NaN through, so the two comparisons are
        // enough to prove the range.
        auto number = [&](double& out, double min, double max, const char* what) {
            std::string_view v;
            if (!value(v)) return false;
            if (!ParseDouble(v, out) || out < min || out > max) {
                error = fmt::format("{} needs {}, not '{}'", name, what, v);
                return false;
            }
            return true;
        };
        auto path = [&](std::filesystem::path& out) {
            std::string_view v;
            if (!value(v)) return false;
            out = std::filesystem::path(std::string(v));
            return true;
        };
        bool ok = true;
        if (name == "--help" || name == "-h") ok = flag(o.help);
        else if (name == "--version") ok = flag(o.version);
        else if (name == "--headless") ok = flag(o.headless);
        else if (name == "--validate") ok = flag(o.validate);
        else if (name == "--watch") ok = flag(o.watch);
        else if (name == "--scene") {
            std::string_view v;
            ok = value(v);
            o.scene = v;
        } else if (name == "--ads-config-url") {
            std::string_view v;
            ok = value(v);
            if (ok && !v.starts_with("http://") && !v.starts_with("https://")) {
                error = "--ads-config-url needs an http:// or https:// URL";
                ok = false;
            }
            o.adsConfigUrl = std::string(v);
        } else if (name == "--seconds") {
            double s = 0;
            ok = number(s, 0, 1e9, "a number of seconds, 0 or more");
            o.seconds = s;
        } else if (name == "--frames") {
            std::string_view v;
            long long n = 0;
            ok = value(v);
            if (ok && (!ParseWhole(v, n) || n < 0 || n > kMaxFrames)) {
                error = fmt::format("--frames needs a whole number from 0 to {}, not '{}'", kMaxFrames, v);
                ok = false;
            }
            o.frames = n;
        } else if (name == "--dt") {
            ok = number(o.dt, kMinDt, kMaxDt, "a frame delta from 0.0001 to 1/3 s");
        } else if (name == "--seed") {
            std::string_view v;
            ok = value(v);
            // Tells an explicit `--seed 1` from the default seed of 1; the --replay check below
            // needs the difference.
            o.seedGiven = true;
            if (ok && !ParseWhole(v, o.seed)) {
                error = fmt::format("--seed needs a whole number, 0 or more, not '{}'", v);
                ok = false;
            }
        } else if (name == "--screenshot-at") {
            double s = 0;
            ok = number(s, 0, 1e9, "a time in seconds, 0 or more");
            o.screenshotAt = s;
        } else if (name == "--size") {
            std::string_view v;
            ok = value(v);
            // "1280x720" splits at the first 'x' into 1280 and 720. "1280x720x2" fails because
            // "720x2" is not a whole number, and "x720" because the width is empty. The npos test
            // must come first, as the two substr calls rely on a found 'x'.
            const std::size_t x = v.find('x');
            int w = 0, h = 0;
            if (ok && (x == std::string_view::npos || !ParseWhole(v.substr(0, x), w) ||
                       !ParseWhole(v.substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192)) {
                error = fmt::format("--size needs WIDTHxHEIGHT in pixels, 16 to 8192 each, not '{}'", v);
                ok = false;
            }
            o.size = std::pair{w, h};
        } else if (name == "--log-level") {
            std::string_view v;
            LogLevel level{};
            ok = value(v);
            if (ok && !Log::ParseLevel(v, level)) {
                error = fmt::format("--log-level needs info, warning or error, not '{}'", v);
                ok = false;
            }
            o.logLevel = level;
        } else if (name == "--content") ok = path(o.content);
        else if (name == "--data-dir") ok = path(o.dataDir);
        else if (name == "--input") ok = path(o.input);
        else if (name == "--record") ok = path(o.record);
        else if (name == "--replay") ok = path(o.replay);
        else if (name == "--dump") ok = path(o.dump);
        else if (name == "--screenshot") ok = path(o.screenshot);
        else if (name == "--audio-wav") ok = path(o.audioWav);
        else if (name == "--log-file") ok = path(o.logFile);
        else {
            // Prints `arg` rather than `name`, so an inline value shows up in the message too.
            error = fmt::format("unknown option '{}' (see --help)", arg);
            ok = false;
        }
        if (!ok) return false;
    }
    // From here on the checks compare options with each other, so they need the final values of
    // all of them.
    if (!o.replay.empty()) {
        // A replay brings its own; anything else would not replay the run.
        const char* clash = !o.scene.empty()   ? "--scene"
                            : !o.input.empty() ? "--input"
                            : o.seedGiven      ? "--seed"
                                               : nullptr;
        if (clash) {
            error = fmt::format("--replay plays the recorded scene, seed and input; leave out {}", clash);
            return false;
        }
    }
    if (o.screenshotAt && o.screenshot.empty()) {
        error = "--screenshot-at needs --screenshot FILE";
        return false;
    }
    // Also keeps the quotient small enough for FrameLimit's cast to long long. At the default 1/60
    // s, --seconds 1e9 would be 6e10 frames, over the limit of 1e10.
    if (o.seconds && *o.seconds / o.dt > static_cast<double>(kMaxFrames)) {
        error = fmt::format("--seconds {} at --dt {} is more than {} frames", *o.seconds, o.dt, kMaxFrames);
        return false;
    }
    // Known before the run: a shot after its end could never be taken.
    std::optional<double> end;
    // With a fixed delta the end is frames times dt: 90 frames of 1/60 s end at 1.5 s. In a window
    // frame times vary, so --frames says nothing about the end and only --seconds gives one.
    if (o.headless) {
        if (auto n = o.FrameLimit()) end = static_cast<double>(*n) * o.dt;
    } else {
        end = o.seconds;
    }
    // The small slack lets a shot at exactly the end pass when frames times dt rounds to just
    // below it.
    if (o.screenshotAt && end && *o.screenshotAt > *end + 1e-9) {
        error = fmt::format("--screenshot-at {} is after the run's end at {} s", *o.screenshotAt, *end);
        return false;
    }
    return true;
}

// The smaller of the two limits wins: --frames 100 with --seconds 1 at 1/60 s gives min(100, 60) =
// 60. With neither option the result is nullopt.
std::optional<long long> HarnessOptions::FrameLimit() const {
    std::optional<long long> limit = frames;
    // Rounding up makes a partial frame count: 1 s at 0.3 s is 3.33, so 4 frames. Taking off 1e-6
    // first stops a quotient that rounds to a hair above 60 from becoming 61.
    if (seconds) {
        // The first frame count whose simulated time reaches S (60 frames of 1/60 s for 1 s).
        auto n = static_cast<long long>(std::ceil(*seconds / dt - 1e-6));
        if (n < 0) n = 0;
        limit = limit ? std::min(*limit, n) : n;
    }
    return limit;
}
