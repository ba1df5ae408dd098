/*
 * Runs whole engine frames of chosen length and checks what the clock makes of them. A counting
 * component in the scene tells how many fixed and ordinary updates ran, and the Time accessors are
 * read after the frames or from inside a callback. Those accessors follow whichever engine is
 * current, so the last tests nest a second engine and then do without one.
 */
#include "EngineFixture.h"
#include "Recorder.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

namespace {

class FrameTime : public ::testing::Test, public EngineFixture {
protected:
    void SetUp() override { Recorder::logUpdates = false; }
};

TEST_F(FrameTime, SixtyFramesOfASixtiethMakeFiftyFixedSteps) {
    Recorder* r = scene.CreateObject("A")->AddComponent<Recorder>();
    Frames(60);
    // 60 frames of 1/60 s add up to 1 s, and 1 / 0.02 gives 50 steps.
    EXPECT_EQ(r->fixedUpdates, 50);
    EXPECT_EQ(r->updates, 60);
    EXPECT_NEAR(Time::time(), 1.0f, 1e-5f);
    EXPECT_EQ(Time::frameCount(), 60);
}

TEST_F(FrameTime, FixedUpdateSeesTheFixedDelta) {
    struct Probe : Component {
        SUNDOWN_COMPONENT(Probe)
        float seen = -1;
        void FixedUpdate() override { seen = Time::deltaTime(); }
    };
    Probe* p = scene.CreateObject("P")->AddComponent<Probe>();
    // One frame of 1/60 s is shorter than a 0.02 s step. Three give 0.05 s, room for two steps, so
    // the probe runs and its starting -1 is replaced.
    Frames(3);
    EXPECT_FLOAT_EQ(p->seen, 0.02f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60.0f);
}

TEST_F(FrameTime, TimeScaleZeroFreezesScaledTimeAndPhysicsButNotRealTime) {
    Recorder* r = scene.CreateObject("A")->AddComponent<Recorder>();
    Frames(10);
    int fixedBefore = r->fixedUpdates;
    float timeBefore = Time::time(), realBefore = Time::realtimeSinceStartup();
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60.0f);
    EXPECT_EQ(r->fixedUpdates, fixedBefore);
    EXPECT_EQ(Time::time(), timeBefore);
    EXPECT_NEAR(Time::realtimeSinceStartup() - realBefore, 0.5f, 1e-4f);
    EXPECT_EQ(r->updates, 40);  // Update still runs every frame
    Time::SetTimeScale(1);
    Frames(30);
    EXPECT_GT(r->fixedUpdates, fixedBefore + 20);
    EXPECT_NEAR(Time::time() - timeBefore, 0.5f, 1e-4f);
}

TEST_F(FrameTime, FrameDeltaIsCappedAtAThirdOfASecond) {
    Recorder* r = scene.CreateObject("A")->AddComponent<Recorder>();
    engine.Frame(5.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
    EXPECT_EQ(r->fixedUpdates, 16);  // floor((1/3) / 0.02)
    engine.Frame(-1.0f);             // nonsense deltas count as zero
    EXPECT_EQ(Time::deltaTime(), 0.0f);
}

TEST_F(FrameTime, HalfTimeScaleHalvesStepsAndScaledDelta) {
    Recorder* r = scene.CreateObject("A")->AddComponent<Recorder>();
    Time::SetTimeScale(0.5f);
    Frames(120);
    // 120 / 60 = 2 s of real time, halved to 1 s of scaled time, which holds 50 steps.
    EXPECT_EQ(r->fixedUpdates, 50);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.5f / 60.0f);
}

TEST_F(FrameTime, EachEngineKeepsItsOwnClock) {
    Time::SetTimeScale(0.5f);
    Frames(30);
    {
        // Building a second engine makes it current; its destruction at the closing brace hands
        // that back to the fixture's.
        Engine inner;
        EXPECT_EQ(Time::frameCount(), 0);
        EXPECT_EQ(Time::timeScale(), 1.0f);
        inner.Frame(1.0f / 60);
        EXPECT_EQ(Time::frameCount(), 1);
    }
    // The outer engine is current again, its clock untouched.
    EXPECT_EQ(Time::frameCount(), 30);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_NEAR(Time::time(), 0.25f, 1e-5f);
}

TEST(FrameTimeWithoutEngine, AccessorsReadNeutral) {
    // A leftover engine would answer the reads below from its own clock.
    ASSERT_EQ(Engine::Current(), nullptr);
    Time::SetTimeScale(3);  // nothing to set
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(Time::time(), 0.0f);
    EXPECT_EQ(Time::realtimeSinceStartup(), 0.0f);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::fixedDeltaTime(), 0.02f);
}

}  // namespace
