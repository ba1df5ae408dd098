#include "app/Harness.h"

#include "platform/Engine.h"
#include "platform/Log.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "Usage: sundown [options]\n"
    "  --headless        run without a window at a fixed frame delta\n"
    "  --seconds S       stop after S simulated seconds\n"
    "  --frames N        stop after N frames\n"
    "  --dt S            headless frame delta (default 1/60)\n"
    "  --help            show this help\n"
    "  --version         print the version\n";

bool ParseNumber(std::string_view text, double& out) {
    std::string s(text);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && std::isfinite(out);
}

}  // namespace

int RunSundown(int argc, char** argv) {
    double seconds = -1, frames = -1, dt = 1.0 / 60.0;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](double& out) {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], out) || out < 0) {
                std::fprintf(stderr, "sundown: %.*s needs a non-negative number\n", int(a.size()), a.data());
                return false;
            }
            ++i;
            return true;
        };
        if (a == "--help") {
            std::fputs(kUsage.data(), stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("sundown %s (%s)\n", SUNDOWN_VERSION, SUNDOWN_APP_ID);
            return 0;
        } else if (a == "--headless") {
        } else if (a == "--seconds") {
            if (!value(seconds)) return 2;
        } else if (a == "--frames") {
            if (!value(frames)) return 2;
        } else if (a == "--dt") {
            if (!value(dt) || dt <= 0) return 2;
        } else {
            std::fprintf(stderr, "sundown: unknown option '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }
    Log::Info("No window yet: running headless.");
    Engine engine;
    if (seconds < 0 && frames < 0) seconds = 1;
    long long limit = frames >= 0 ? static_cast<long long>(frames) : static_cast<long long>(seconds / dt + 0.5);
    for (long long f = 0; f < limit && !engine.QuitRequested(); ++f) engine.Frame(static_cast<float>(dt));
    return 0;
}
