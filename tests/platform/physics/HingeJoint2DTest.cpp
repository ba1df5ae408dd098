/*
 * Steps hinge joints under gravity and judges them by the world distance between their two
 * anchors, which stays near zero while a joint holds and grows once it lets go. Joints are
 * switched off, limited, re-enabled together with their bodies, or left without a partner. Each
 * change is followed by fixed steps before the poses or the joint's state are judged.
 */
#include "PhysicsFixture.h"
#include "platform/Log.h"
#include "platform/physics/HingeJoint2D.h"

namespace {

using HingeJoint2DTest = PhysicsFixture;

// Distance between the two ends of the joint, in the world.
float Gap(const HingeJoint2D& j) {
    const Vec2 own = j.transform().TransformPoint(Vec3(j.anchor())).xy();
    // Without a connected body the connected anchor is already a world point, so it is used
    // untransformed.
    const Vec2 other = j.connectedBody()
                           ? j.connectedBody()->transform().TransformPoint(Vec3(j.connectedAnchor())).xy()
                           : j.connectedAnchor();
    return Vec2::Distance(own, other);
}

TEST_F(HingeJoint2DTest, KeepsTwoBoxesConnectedUnderGravityAndLetsGoWhenDisabled) {
    // A box pinned to the world at its left end, a second box hinged to its right end.
    SceneObject* a = Crate("A", {0, 0}, {2, 0.5f});
    HingeJoint2D* pin = a->AddComponent<HingeJoint2D>();
    pin->SetAnchor({-1, 0});
    SceneObject* b = Crate("B", {2, 0}, {2, 0.5f});
    HingeJoint2D* link = b->AddComponent<HingeJoint2D>();
    link->SetConnectedBody(&Body(a));
    // B is 2 wide and centred at x = 2, so its local -1 is world x = 1, the right end of A.
    link->SetAnchor({-1, 0});
    float lowest = 0;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        // The minimum is kept at each step because the swing may be on its way up again at the
        // last one.
        lowest = std::min(lowest, b->transform().position().y);
    }
    EXPECT_TRUE(pin->IsInWorld());
    EXPECT_TRUE(link->IsInWorld());
    EXPECT_LT(Gap(*pin), 0.01f);
    EXPECT_LT(Gap(*link), 0.01f);
    // B's centre is 1 from the link, so passing -1.5 needs A to have swung as well.
    EXPECT_LT(lowest, -1.5f);  // it swung down
    link->SetEnabled(false);
    EXPECT_FALSE(link->IsInWorld());
    Steps(30);
    EXPECT_GT(Gap(*link), 1);
    EXPECT_LT(Gap(*pin), 0.01f);
}

TEST_F(HingeJoint2DTest, LimitsHoldTheAngleFromThePoseItWasMadeIn) {
    SceneObject* arm = Crate("Arm", {1, 0}, {2, 0.2f});
    HingeJoint2D* j = arm->AddComponent<HingeJoint2D>();
    j->SetAnchor({-1, 0});
    j->SetUseLimits(true);
    j->SetLimits({-20, 20});
    Steps(100);
    // Gravity turns the arm clockwise, so it comes to rest on the lower limit; angle zero is the
    // starting pose.
    EXPECT_NEAR(j->jointAngle(), -20, 1.5f);
    EXPECT_NEAR(arm->transform().rotation(), -20, 1.5f);
    LogCapture log;
    j->SetLimits({10, -10});
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(HingeJoint2DTest, RagdollPiecesSwitchedOnTogetherFallConnected) {
    // Pieces start as animated parts: unsimulated, kinematic, colliders and joints off.
    SceneObject* torso = Crate("Torso", {0, 3}, {0.5f, 1});
    SceneObject* leg = Crate("Leg", {0, 2}, {0.2f, 1});
    HingeJoint2D* hip = leg->AddComponent<HingeJoint2D>();
    hip->SetConnectedBody(&Body(torso));
    // Local 0.5 is world y = 2.5, where the torso's lower edge (3 - 0.5) meets the leg.
    hip->SetAnchor({0, 0.5f});
    for (SceneObject* piece : {torso, leg}) {
        Body(piece).SetSimulated(false);
        Body(piece).SetKinematic(true);
        piece->GetComponent<BoxCollider2D>()->SetEnabled(false);
    }
    hip->SetEnabled(false);
    Steps(5);
    leg->transform().SetPosition({0.3f, 2, 0});  // posed by the animator meanwhile
    // Both pieces move by the same 0.3, so the hinge ends still meet when it is switched on.
    torso->transform().SetPosition({0.3f, 3, 0});
    for (SceneObject* piece : {torso, leg}) {
        Body(piece).SetMass(0.0001f);
        Body(piece).SetSimulated(true);
        Body(piece).SetKinematic(false);
        piece->GetComponent<BoxCollider2D>()->SetEnabled(true);
    }
    hip->SetEnabled(true);
    Steps(30);
    EXPECT_TRUE(hip->IsInWorld());
    EXPECT_LT(Gap(*hip), 0.01f);
    EXPECT_LT(torso->transform().position().y, 2.5f);
}

TEST_F(HingeJoint2DTest, LosingTheConnectedBodyIsSafe) {
    SceneObject* a = Crate("A", {0, 0});
    SceneObject* b = Crate("B", {1, 0});
    HingeJoint2D* j = b->AddComponent<HingeJoint2D>();
    j->SetConnectedBody(&Body(a));
    Steps(2);
    engine.Destroy(a);
    Steps(2);
    // The joint on B outlives A and must read null, not a stale pointer.
    EXPECT_EQ(j->connectedBody(), nullptr);
    Steps(2);
    // A joint on an object without a body waits, with an error, instead of failing.
    SceneObject* lone = Object("Lone", {5, 5});
    LogCapture log;
    HingeJoint2D* waiting = lone->AddComponent<HingeJoint2D>();
    Steps(1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_FALSE(waiting->IsInWorld());
    // Adding the body is enough: the waiting joint enters the world by the next step without being
    // switched again.
    lone->AddComponent<Rigidbody2D>();
    Steps(1);
    EXPECT_TRUE(waiting->IsInWorld());
}

}  // namespace
