// Scenery: rope bridges simulated with their constraint passes and drawn, as every frame does: one
// of 40 points, and a pair shaped like Level1's sign ropes (six points, 15 passes), which swing with
// the sign in every frame of a ride.
#include "Bench.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/render/LineRenderer.h"
#include "world/RopeBridge.h"
#include "world/RopeSweeps.h"

#include <vector>

using namespace bench;

namespace {

struct RopeShape {
    int points;
    float length;  // between neighbouring points
    int passes;
};

// Ropes of one shape whose start anchors sway by up to six times `sway`, so no rope comes to rest;
// the microseconds of one frame's steps of all of them.
double RopeFrameUs(RopeShape shape, float sway, std::vector<Vec2> starts, std::vector<Vec2> ends) {
    Engine engine;
    Scene& scene = engine.CreateScene("Bench", 1);
    engine.SetActiveScene(scene);
    engine.BeginActivationBatch();
    std::vector<RopeBridge*> ropes;
    std::vector<Transform*> swaying;
    for (std::size_t r = 0; r < starts.size(); ++r) {
        Transform& start = scene.CreateObject("Start")->transform();
        start.SetPosition({starts[r], 0});
        Transform& end = scene.CreateObject("End")->transform();
        end.SetPosition({ends[r], 0});
        SceneObject* o = scene.CreateObject("Rope");
        RopeBridge* rope = o->AddComponent<RopeBridge>();
        rope->lineRenderer = o->AddComponent<LineRenderer>();
        rope->StartPoint = &start;
        rope->EndPoint = &end;
        rope->segmentLength = shape.points;
        rope->ropeSegLen = shape.length;
        rope->constraintPasses = shape.passes;
        ropes.push_back(rope);
        swaying.push_back(&start);
    }
    engine.EndActivationBatch();
    engine.Frame(1.0f / 60);  // Start builds the ropes
    RopeSweeps& sweeps = engine.Module<RopeSweeps>();
    const double ns = MinNanosPerIteration(2000, [&](std::size_t i) {
        const float x = sway * static_cast<float>(i % 7);
        for (std::size_t r = 0; r < ropes.size(); ++r) {
            swaying[r]->SetPosition({starts[r].x + x, starts[r].y, 0});
            ropes[r]->Update();
        }
        sweeps.AfterUpdate();  // where a frame finishes its ropes' steps
    });
    for (RopeBridge* rope : ropes) DoNotOptimize(rope->segments());
    return ns / 1000.0;
}

}  // namespace

SUNDOWN_BENCH(rope_bridge) {
    Log::SetStderr(false);
    Report("rope_bridge_us", RopeFrameUs({40, 0.25f, 50}, 0.3f, {{0, 0}}, {{8, 0}}), "us");
    Report(
        "rope_sign_pair_us",
        RopeFrameUs({6, 0.1f, 15}, 0.01f, {{7.65f, 0.42f}, {8.7f, 0.42f}}, {{7.66f, -0.05f}, {8.7f, -0.05f}}),
        "us");
}
