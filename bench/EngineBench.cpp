// Frame-loop and timed-sequence costs, each beside a plain loop of calls timed in the same run.
#include "Bench.h"
#include "platform/Engine.h"
#include "platform/Log.h"

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kCount = 10000;

// Does next to nothing per call, so the time measured is that of reaching it, through Update or
// through a resumed sequence.
class Ticker : public Component {
    SUNDOWN_COMPONENT(Ticker)
    int ticks = 0;
    void Update() override { ++ticks; }

    // Started with 1e9 seconds and run on frames of zero length, the wait never ends, so only the
    // cost of a pending wait is measured.
    Sequence Wait(float s) {
        while (true) co_await WaitSeconds(s);
    }
    // The same increment as Update, once per resume, which makes a resume comparable with a plain
    // call.
    Sequence EveryFrame() {
        while (true) {
            ++ticks;
            co_await NextFrame();
        }
    }
};

// The same virtual call the engine makes, over the same objects, without the engine.
double PlainLoopNs(const std::vector<Component*>& comps) {
    // Each iteration is a pass over the whole list, hence the division by its size; the list must
    // not be empty. The direct call takes no notice of the enabled flag, so it also works on a
    // world built without updates.
    return bench::MinNanosPerIteration(200,
                                       [&] {
                                           for (Component* c : comps) c->Update();
                                       }) /
           static_cast<double>(comps.size());
}

struct World {
    Engine engine;
    std::vector<Component*> comps;
    Ticker* first = nullptr;
    explicit World(int n, bool withUpdate) {
        Scene& s = engine.CreateScene("Bench", 1);
        engine.SetActiveScene(s);
        SceneObject* o = s.CreateObject("Host");
        for (int i = 0; i < n; ++i) {
            Ticker* t = o->AddComponent<Ticker>();
            // Disabled rather than left out, so the sequence groups have the same components in
            // their baseline without timing Update as well.
            if (!withUpdate) t->SetEnabled(false);
            comps.push_back(t);
        }
        first = static_cast<Ticker*>(comps.empty() ? nullptr : comps[0]);
        // Done here so that first-frame work stays out of the timed frames.
        engine.Frame(0);  // run the Starts
    }
    double FrameNs() {
        return bench::MinNanosPerIteration(200, [&] { engine.Frame(0); });
    }
};

}  // namespace

SUNDOWN_BENCH(frame_loop) {
    Log::SetStderr(false);
    double empty;
    {
        World w(0, true);
        empty = w.FrameNs();
    }
    World w(kCount, true);
    // The empty scene's frame is taken off before dividing: 500 ns empty and 40,500 ns full would
    // give 4 ns per component.
    const double perComponent = (w.FrameNs() - empty) / kCount;
    const double plain = PlainLoopNs(w.comps);
    Report("update_ns_per_component", perComponent, "ns");
    Report("update_plain_loop_ns_per_call", plain, "ns");
    Report("update_vs_plain_loop_ratio", perComponent / plain, "x");
    Report("frame_overhead_ns_empty_scene", empty, "ns");
}

SUNDOWN_BENCH(sequences) {
    Log::SetStderr(false);
    double base;
    {
        World w(kCount, false);
        // The same 10,000 disabled components with no sequence running; subtracting this frame
        // leaves the sequences' own share.
        base = w.FrameNs();
    }
    {
        World w(kCount, false);
        for (Component* c : w.comps) c->StartSequence(static_cast<Ticker*>(c)->Wait(1e9f));
        Report("sequence_wait_ns_per_frame_per_seq", (w.FrameNs() - base) / kCount, "ns");
    }
    {
        World w(kCount, false);
        for (Component* c : w.comps) c->StartSequence(static_cast<Ticker*>(c)->EveryFrame());
        const double resume = (w.FrameNs() - base) / kCount;
        Report("sequence_resume_ns", resume, "ns");
        Report("sequence_resume_vs_plain_call_ratio", resume / PlainLoopNs(w.comps), "x");
    }
}

namespace {

// Builds `roots` root objects of one ticking component each, then tears the scene down: the cost of
// each per object, which stays flat as the scene grows when both are linear.
void SceneOfRoots(int roots, double& buildNs, double& teardownNs) {
    // Each phase is timed once, without repeats, so these figures are more exposed to noise than
    // the minimums above.
    Engine engine;
    Scene& s = engine.CreateScene("Bench", 1);
    engine.SetActiveScene(s);
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    engine.BeginActivationBatch();
    for (int i = 0; i < roots; ++i) s.CreateObject("Root")->AddComponent<Ticker>();
    engine.EndActivationBatch();
    // The first frame counts as part of the build, since it runs the Starts.
    engine.Frame(0);
    buildNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / roots;
    start = Clock::now();
    // Only this call is timed; the engine's own destruction comes after the clock is read.
    s.DestroyAll();
    teardownNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / roots;
}

}  // namespace

SUNDOWN_BENCH(scene_roots) {
    Log::SetStderr(false);
    double build1k = 0, teardown1k = 0, build20k = 0, teardown20k = 0;
    SceneOfRoots(1000, build1k, teardown1k);
    SceneOfRoots(20000, build20k, teardown20k);
    Report("scene_build_ns_per_root_20000", build20k, "ns");
    Report("scene_teardown_ns_per_root_20000", teardown20k, "ns");
    // 1.0 when linear; 20 when quadratic.
    Report("scene_build_per_root_20000_vs_1000_ratio", build20k / build1k, "x");
    Report("scene_teardown_per_root_20000_vs_1000_ratio", teardown20k / teardown1k, "x");
}
