// Frame-loop and timed-sequence costs, each beside a plain loop of calls timed in the same run.
#include "Bench.h"

#include "platform/Engine.h"
#include "platform/Log.h"

#include <memory>
#include <vector>

namespace {

constexpr int kCount = 10000;

class Ticker : public Component {
    SUNDOWN_COMPONENT(Ticker)
    int ticks = 0;
    void Update() override { ++ticks; }

    Sequence Wait(float s) {
        while (true) co_await WaitSeconds(s);
    }
    Sequence EveryFrame() {
        while (true) {
            ++ticks;
            co_await NextFrame();
        }
    }
};

// The same virtual call the engine makes, over the same objects, without the engine.
double PlainLoopNs(const std::vector<Component*>& comps) {
    return bench::MinNanosPerIteration(200, [&] {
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
            if (!withUpdate) t->SetEnabled(false);
            comps.push_back(t);
        }
        first = static_cast<Ticker*>(comps.empty() ? nullptr : comps[0]);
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
