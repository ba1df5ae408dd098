// Every level of the build order, ridden by its play-through script (tests/e2e/rides/): the time to
// load it, the median headless frame over the ride, and the peak memory of the sundown binary
// playing each level to its finish line.
#include "Bench.h"
#include "app/InputScript.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/ui/EventSystem.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr float kDt = 1.0f / 60.0f;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

fs::path RideScript(const std::string& level) {
    return fs::path(SUNDOWN_SOURCE_DIR) / "tests/e2e/rides" / (level + ".txt");
}

// Wall-clock milliseconds of each frame of `level` ridden by its script, until the result panel
// pauses the game or the script has run out.
std::vector<double> RideFrames(ContentLibrary& library, const std::string& level) {
    std::vector<double> ms;
    std::string error;
    std::unique_ptr<InputScript> script = InputScript::Load(RideScript(level), error);
    if (!script) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        return ms;
    }
    const double last = script->events().empty() ? 0 : script->events().back().time;
    Engine engine;
    Input& input = engine.Module<Input>();
    engine.Module<EventSystem>();
    SceneManager& scenes = engine.Module<SceneManager>();
    scenes.SetContent(&library);
    if (!scenes.LoadSceneNow(level)) return ms;
    input.AddSource(std::move(script));
    for (int frame = 0; frame < 60 * 300; ++frame) {
        const auto start = Clock::now();
        engine.Frame(kDt);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (engine.clock().timeScale() == 0 || engine.clock().unscaledTime() > last + 20) break;
    }
    return ms;
}

// Peak resident memory (MB) of the sundown binary beside the bench's folder playing `level` with
// its script for `seconds`; NaN when it cannot be run.
double PeakRssOfPlayThrough(const std::string& level, double seconds) {
    std::error_code ec;
    const fs::path binary = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "sundown";
    if (ec || !fs::exists(binary)) return std::numeric_limits<double>::quiet_NaN();
    const fs::path dir = fs::temp_directory_path() / ("sundown-bench-levels-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> args = {binary.string(), "--headless",
                                     "--scene",       level,
                                     "--seconds",     std::to_string(seconds),
                                     "--input",       RideScript(level).string(),
                                     "--data-dir",    (dir / "data").string(),
                                     "--log-level",   "error"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    double mb = std::numeric_limits<double>::quiet_NaN();
    // The child's own high-water mark, read while it runs: the rusage of a spawned child starts from
    // the spawning process's peak (the exec replaces the parent's address space), so it would report
    // the bench's memory, not the game's.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) {
        const std::string status = "/proc/" + std::to_string(pid) + "/status";
        double seen = 0;
        int exit = 0;
        while (waitpid(pid, &exit, WNOHANG) == 0) {
            std::ifstream in(status);
            for (std::string line; std::getline(in, line);)
                if (line.rfind("VmHWM:", 0) == 0) seen = std::max(seen, std::stod(line.substr(6)) / 1024.0);
            usleep(2000);
        }
        if (WIFEXITED(exit) && WEXITSTATUS(exit) == 0 && seen > 0) mb = seen;
    }
    fs::remove_all(dir, ec);
    return mb;
}

}  // namespace

SUNDOWN_BENCH(levels) {
    Log::SetStderr(false);
    ContentLibrary library;
    if (!library.Open(fs::path(SUNDOWN_SOURCE_DIR) / "content")) {
        std::fprintf(stderr, "bench: %s\n", library.problems().Summary().c_str());
        return;
    }
    const std::vector<std::string>& order = library.settings().scenes();
    double busiest = 0, peak = 0;
    for (std::size_t i = 1; i < order.size(); ++i) {
        const std::string& level = order[i];
        Report("level_load_ms_" + level, LevelLoadMs(library, level, 9), "ms");
        const std::vector<double> frames = RideFrames(library, level);
        const double frame = Median(frames);
        Report("headless_frame_ms_" + level, frame, "ms");
        busiest = std::max(busiest, frame);
        const double mb = PeakRssOfPlayThrough(level, static_cast<double>(frames.size()) * kDt + 1);
        peak = std::max(peak, mb);
    }
    Report("headless_frame_ms_busiest_level", busiest, "ms");
    Report("peak_rss_mb_headless_levels", peak, "MB");
}
