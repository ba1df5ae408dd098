// Scenery: one rope bridge of 40 points, simulated with its constraint passes and drawn, as every
// frame does.
#include "Bench.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/render/LineRenderer.h"
#include "world/RopeBridge.h"
#include "world/RopeSweeps.h"

using namespace bench;

SUNDOWN_BENCH(rope_bridge) {
    Log::SetStderr(false);
    Engine engine;
    Scene& scene = engine.CreateScene("Bench", 1);
    engine.SetActiveScene(scene);
    engine.BeginActivationBatch();
    Transform& start = scene.CreateObject("Start")->transform();
    Transform& end = scene.CreateObject("End")->transform();
    end.SetPosition({8, 0, 0});
    SceneObject* o = scene.CreateObject("Rope");
    RopeBridge* rope = o->AddComponent<RopeBridge>();
    rope->lineRenderer = o->AddComponent<LineRenderer>();
    rope->StartPoint = &start;
    rope->EndPoint = &end;
    rope->segmentLength = 40;
    engine.EndActivationBatch();
    engine.Frame(1.0f / 60);  // Start builds the rope
    RopeSweeps& sweeps = engine.Module<RopeSweeps>();
    // The anchor sways so the rope never comes to rest.
    const double ns = MinNanosPerIteration(2000, [&](std::size_t i) {
        start.SetPosition({0.3f * static_cast<float>(i % 7), 0, 0});
        rope->Update();
        sweeps.AfterUpdate();  // where a frame finishes its ropes' steps
    });
    DoNotOptimize(rope->segments());
    Report("rope_bridge_us", ns / 1000.0, "us");
}
