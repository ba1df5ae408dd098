// Child program for the best runs' crash test: saves one new best run of the level "Race" after
// another into the data directory given, until it is killed. Generation g is a run of g frames
// whose time is 1000 - g / 1000 seconds, so each beats the one before, and it resumes after the
// generation already stored. Once the store is open it writes one byte to stdout, so that the test
// times its kill from there.
#include "platform/DataDir.h"
#include "platform/Preferences.h"
#include "race/BestRuns.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: best_run_writer DIR\n");
        return 2;
    }
    DataDir::SetExplicit(argv[1]);
    if (!Preferences::OpenShared(argv[1]).IsPersistent()) return 1;
    InputRecording last;
    std::string error;
    std::uint32_t g = BestRuns::Load("Race", last, error) ? last.frames() + 1 : 1;
    std::fputc('.', stdout);
    std::fflush(stdout);
    for (; g < 1000000; ++g) {
        InputRecording run;
        run.scene = "Race";
        run.deltas.assign(g, 1 / 60.0f);
        run.sections[BestRuns::kSection] = std::string(4096, static_cast<char>(g));  // a ghost-sized body
        if (!BestRuns::Save("Race", 1000.0f - static_cast<float>(g) / 1000.0f, std::move(run))) return 1;
    }
    return 0;
}
