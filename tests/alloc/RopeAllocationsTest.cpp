// Swinging ropes allocate when they are built and never again: ropes of different numbers of
// passes and lengths are sorted into their sweeps in place, and each line keeps its points' room.
#include "Bench.h"
#include "EngineFixture.h"
#include "platform/render/LineRenderer.h"
#include "world/RopeBridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(SteadyFrames, SwingingRopesOfManyShapesAllocateNothingOnceBuilt) {
    EngineFixture f;
    struct Shape {
        int points, passes;
    };
    // Long and short ropes sharing a number of passes, more short ones than go together, and one
    // of a number of passes of its own, in an order that mixes them.
    const std::vector<Shape> shapes = {{6, 15}, {24, 50}, {6, 50}, {6, 15}, {6, 15}, {11, 5}, {18, 50}};
    std::vector<Transform*> ends;
    f.engine.BeginActivationBatch();
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        Transform& start = f.scene.CreateObject("Start")->transform();
        Transform& end = f.scene.CreateObject("End")->transform();
        start.SetPosition({3.0f * static_cast<float>(k), 0, 0});
        SceneObject* o = f.scene.CreateObject("Rope");
        RopeBridge* rope = o->AddComponent<RopeBridge>();
        rope->lineRenderer = o->AddComponent<LineRenderer>();
        rope->StartPoint = &start;
        rope->EndPoint = &end;
        rope->segmentLength = shapes[k].points;
        rope->constraintPasses = shapes[k].passes;
        rope->ropeSegLen = 0.1f;
        ends.push_back(&end);
    }
    f.engine.EndActivationBatch();
    const auto sway = [&](int frame) {
        for (std::size_t k = 0; k < ends.size(); ++k)
            ends[k]->SetPosition(
                {3.0f * static_cast<float>(k) + 0.5f + 0.2f * std::sin(0.1f * static_cast<float>(frame)),
                 -0.4f, 0});
    };
    sway(0);
    f.Frames(2);  // built, and a first sweep of each kind
    bench::CountAllocations(true);
    for (int frame = 1; frame <= 60; ++frame) {
        sway(frame);
        f.Frames(1);
    }
    EXPECT_EQ(bench::CountAllocations(false).all(), 0);
}
