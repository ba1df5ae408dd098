// A race's recording of the rider allocates when it begins and never again: a ride that outlasts
// the room it took thins the track in place rather than growing it in the middle of a frame.
#include "Bench.h"
#include "EngineFixture.h"
#include "platform/render/SpriteRenderer.h"
#include "race/GhostTrack.h"

#include <gtest/gtest.h>

TEST(SteadyFrames, ARecordingThatOutlastsItsRoomAllocatesNothingOnceBegun) {
    EngineFixture f;
    SceneObject* root = f.scene.CreateObject("Rider");
    SceneObject* arm = f.scene.CreateObject("Arm", &root->transform());
    arm->AddComponent<SpriteRenderer>()->sprite = "arm";
    GhostTrack track;
    track.Begin(root->transform());
    track.Capture(0);
    bench::CountAllocations(true);
    // Past the first fill of the room, and a thousand samples on at the thinner rate.
    float time = 0;
    int thinner = 0;
    while (thinner < 1000) {
        time += track.interval();
        root->transform().SetPosition({time, 0, 0});
        arm->transform().SetLocalRotation(time * 10);
        track.Capture(time);
        if (track.interval() > GhostTrack::kInterval) ++thinner;
    }
    const bench::Allocations counted = bench::CountAllocations(false);
    EXPECT_EQ(counted.all(), 0);
    EXPECT_EQ(track.duration(), time);
}
