#pragma once
// The `sundown` command line, parsed. Options take their value as the next argument or after '='
// (`--seconds 2`, `--seconds=2`). Parse reports the first problem as one line naming it.
#include "platform/Log.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

struct HarnessOptions {
    // Bounds of --dt and of a run's frame count: beyond them time steps lose meaning as floats.
    static constexpr double kMinDt = 1e-4, kMaxDt = 1.0 / 3.0;
    static constexpr long long kMaxFrames = 10'000'000'000LL;

    bool headless = false;
    bool validate = false;
    bool watch = false;  // reload the active scene when the content changes
    bool help = false;
    bool version = false;
    std::string scene;                        // a name or a build index; empty: build index 0
    std::optional<std::string> adsConfigUrl;  // the remote ads document's URL, over the content's
    std::optional<double> seconds;            // simulated (unscaled) seconds
    std::optional<long long> frames;
    double dt = 1.0 / 60.0;  // frame delta of headless runs
    std::uint64_t seed = 1;  // Random's seed
    bool seedGiven = false;
    std::filesystem::path content;     // empty: $SUNDOWN_CONTENT_DIR, else the source tree's content/
    std::filesystem::path dataDir;     // empty: DataDir's own rule
    std::filesystem::path input;       // input script
    std::filesystem::path record;      // the last scene's run, written at exit
    std::filesystem::path replay;      // a recorded run to play back
    std::filesystem::path dump;        // JSON state at exit
    std::filesystem::path screenshot;  // PNG
    std::filesystem::path audioWav;    // the mix, in step with the game clock
    std::optional<double> screenshotAt;
    std::filesystem::path logFile;
    std::optional<LogLevel> logLevel;
    // The window's size, or headless the offscreen frame's (the screen the cameras see).
    std::optional<std::pair<int, int>> size;

    static bool Parse(int argc, const char* const* argv, HarnessOptions& out, std::string& error);
    static const char* Usage();

    // How many frames the run lasts, or nullopt for a run that goes on until it is stopped.
    std::optional<long long> FrameLimit() const;
};
