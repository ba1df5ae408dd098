// The ghost rider's cost: Level1 drawn with the software renderer while the rider rides right,
// once racing a saved best run and once with ghosts switched off, the ghost's own per-frame work
// (sampling the track and placing its pieces) alone, and one sample of the recording of a run.
#include "Bench.h"
#include "platform/DataDir.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/EventSystem.h"
#include "race/GhostRider.h"
#include "race/GhostTrack.h"
#include "race/RaceTimer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace bench;

namespace {

struct Ride {
    Engine engine;
    RaceTimer* timer = nullptr;
    GhostRider* ghost = nullptr;

    explicit Ride(ContentLibrary& library) {
        Input& input = engine.Module<Input>();
        engine.Module<EventSystem>();
        RenderModule& render = engine.Module<RenderModule>();
        render.UseOffscreen(1280, 720);
        render.SetDrawEveryFrame(true);
        engine.Module<SceneManager>().SetContent(&library);
        if (!engine.Module<SceneManager>().LoadSceneNow("Level1")) return;
        input.SetAxisOverride("Horizontal", 1);
        if (SceneObject* race = engine.ActiveScene().Find("Race")) {
            timer = race->GetComponent<RaceTimer>();
            ghost = race->GetComponent<GhostRider>();
        }
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
    }
};

}  // namespace

SUNDOWN_BENCH(ghost_rider) {
    Log::SetStderr(false);
    ContentLibrary library;
    if (!library.Open(fs::path(SUNDOWN_SOURCE_DIR) / "content")) return;
    std::string pattern = (fs::temp_directory_path() / "sundown-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    const fs::path dir = pattern;
    DataDir::SetExplicit(dir);
    Preferences::OpenShared(dir);
    {
        // Twenty seconds of riding, saved as the level's best.
        Ride best(library);
        if (!best.timer) return;
        best.Frames(1200);
        best.timer->Finish(true);
    }
    // Rides with and without the ghost in turn, the fastest of each kept: the machine's load
    // changes more between two measurements than the ghost costs.
    double withGhost = 1e300, without = 1e300, ghostOnly = 1e300, capture = 1e300;
    for (int round = 0; round < 3; ++round) {
        for (const bool ghosts : {true, false}) {
            Preferences::Shared().SetInt(GhostRider::PrefKey, ghosts ? 1 : 0);
            Ride ride(library);
            ride.Frames(10);  // the ghost is built before the first frame update
            if (ghosts && (!ride.ghost || !ride.ghost->HasGhost())) {
                std::fprintf(stderr, "bench: no ghost to race\n");
                return;
            }
            const double frame = MinNanosPerIteration(30, [&] { ride.Frames(1); });
            (ghosts ? withGhost : without) = std::min(ghosts ? withGhost : without, frame);
            if (ghosts)
                ghostOnly =
                    std::min(ghostOnly, MinNanosPerIteration(2000, [&] { ride.ghost->LateUpdate(); }));
            if (SceneObject* rider = ride.engine.ActiveScene().Find("Rider"); rider && !ghosts) {
                // A fresh recording each round, as a run starts one: its pages are new to it.
                GhostTrack track;
                track.Begin(rider->transform());
                float time = 0;
                capture = std::min(capture, MinNanosPerIteration(
                                                1000, [&] { track.Capture(time += GhostTrack::kInterval); }));
            }
        }
    }
    Preferences::CloseShared();
    DataDir::SetExplicit({});
    std::error_code ec;
    fs::remove_all(dir, ec);
    Report("ghost_frame_us", withGhost / 1000, "us");
    Report("no_ghost_frame_us", without / 1000, "us");
    Report("ghost_frame_cost_ratio", withGhost / without, "x");
    Report("ghost_update_us", ghostOnly / 1000, "us");
    Report("ghost_capture_us", capture / 1000, "us");
}
