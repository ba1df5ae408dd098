/*
 * Checks the physics world as a whole: what its debug drawing emits, how a kept object goes on
 * being simulated after its scene unloads, and whether steps follow scaled time. The tests place
 * bodies through the fixture and advance whole frames of 0.02 s. They then read transforms, body
 * counts or recorded draw calls, which change only as those frames run.
 */
#include "PhysicsFixture.h"
#include "platform/Engine.h"
#include "platform/Time.h"

namespace {

using PhysicsWorld2DTest = PhysicsFixture;

TEST_F(PhysicsWorld2DTest, DebugDrawShowsShapesBodiesAndContacts) {
    Ground("Ground", {0, -0.5f}, {20, 1});
    SceneObject* crate = Crate("Crate", {0, 0.5f});
    SceneObject* ball = Object("Ball", {3, 3});
    ball->AddComponent<Rigidbody2D>();
    ball->AddComponent<CircleCollider2D>();
    // The crate starts resting on the ground, so stepping yields its contact points. The ball
    // drops only about 0.06 from y = 3 and touches nothing.
    Steps(5);
    PhysicsDebugDraw draw;
    world().DebugDraw(draw);
    EXPECT_GE(draw.lines.size(), 8u);  // two boxes' outlines at least
    EXPECT_EQ(draw.circles.size(), 1u);
    auto count = [&](Color c) {
        return std::count_if(draw.points.begin(), draw.points.end(),
                             [&](const auto& p) { return p.color == c; });
    };
    // One each for the crate and the ball; the ground has no Rigidbody2D and adds none.
    EXPECT_EQ(count(PhysicsDebugDraw::kCenterOfMass), 2);
    EXPECT_EQ(count(PhysicsDebugDraw::kContact), 2);  // the crate's two corners on the ground
    (void)crate;
}

TEST_F(PhysicsWorld2DTest, ObjectsKeptAcrossLoadsCarryOnInTheSurvivingScenesWorld) {
    SceneObject* keeper = Crate("Keeper", {0, 10});
    Steps(5);
    engine.KeepAcrossLoads(*keeper);
    engine.UnloadScene(scene);
    Scene& persistent = engine.PersistentScene();
    ASSERT_EQ(&keeper->scene(), &persistent);
    // Read after the unload, so a lower y later can only come from steps in the persistent world.
    const float y = keeper->transform().position().y;
    Frames(5, kStep);
    EXPECT_LT(keeper->transform().position().y, y);  // still falling, in the persistent world
    EXPECT_EQ(PhysicsWorld2D::Of(persistent).BodyCount(), 1u);
    keeper->GetComponent<BoxCollider2D>()->SetEnabled(false);
    engine.Destroy(keeper);
    Frames(1, kStep);
    EXPECT_EQ(PhysicsWorld2D::Of(persistent).BodyCount(), 0u);
}

TEST_F(PhysicsWorld2DTest, NoStepRunsWhileTimeStandsStill) {
    SceneObject* crate = Crate("Crate", {0, 10});
    Time::SetTimeScale(0);
    Frames(10, kStep);
    EXPECT_FLOAT_EQ(crate->transform().position().y, 10);
    // The scale is static state, so it goes back to 1 before the frame that must move the crate.
    Time::SetTimeScale(1);
    Frames(1, kStep);
    EXPECT_LT(crate->transform().position().y, 10);
}

}  // namespace
