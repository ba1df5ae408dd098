/*
 * Checks how a ragdoll switches its pieces between posed and physical, and when it freezes them
 * again. SetUp builds a posed torso and arm joined by a hinge, plus a carrier body above static
 * ground. Tests call UpdatePhysics or ChangeType, run frames, and then compare bodies, boxes,
 * joints and layers through Is and AllPieces. The timed tests depend on the running total of their
 * Seconds calls.
 */
#include "EngineFixture.h"
#include "platform/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody2D.h"
#include "rider/RagDoll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kRagDollLayer = 9;
constexpr float kPieceMass = 0.0001f;

// A posed set of pieces above the ground in a real physics world: bodies kinematic and not
// simulated, boxes and joints off, the way the animator keeps them while the rider lives.
class RagDollTest : public ::testing::Test, public EngineFixture {
protected:
    RagDoll* ragDoll = nullptr;
    SceneObject* carrier = nullptr;
    std::vector<SceneObject*> pieces;

    void SetUp() override {
        Physics2D::ResetSettings();
        engine.Module<PhysicsModule>();
        SceneObject* ground = scene.CreateObject("Ground");
        ground->transform().SetPosition({0, -1, 0});
        // Centred at y -1 and 1 high, so the ground's top is at -0.5.
        ground->AddComponent<BoxCollider2D>()->SetSize({40, 1});

        SceneObject* set = scene.CreateObject("Cowboy");
        ragDoll = set->AddComponent<RagDoll>();
        ragDoll->ragDollLayer = kRagDollLayer;
        carrier = scene.CreateObject("Carrier", &set->transform());
        carrier->transform().SetPosition({0, 3, 0});
        Posed(*carrier, true, false);
        // The carrier is the ragdoll's parent, not one of the pieces, so AllPieces does not cover
        // it and tests check it separately.
        ragDoll->parent = &carrier->transform();

        SceneObject* torso = Piece("Torso", {0, 2}, true, true);
        SceneObject* arm = Piece("Arm", {0.5f, 2.2f}, true, true);
        auto* hinge = arm->AddComponent<HingeJoint2D>();
        hinge->SetConnectedBody(torso->GetComponent<Rigidbody2D>());
        // Half of the arm's 0.5 width to the left, which puts the hinge on the arm's edge on the
        // torso side.
        hinge->SetAnchor({-0.25f, 0});
        hinge->SetUseLimits(true);
        hinge->SetLimits({-45, 45});
        hinge->SetEnabled(false);
        for (SceneObject* p : {torso, arm}) ragDoll->bones.push_back(&p->transform());
    }
    void TearDown() override { Physics2D::ResetSettings(); }

    static void Posed(SceneObject& o, bool body, bool box) {
        if (body) {
            auto* rb = o.AddComponent<Rigidbody2D>();
            rb->SetKinematic(true);
            rb->SetSimulated(false);
        }
        if (box) {
            auto* b = o.AddComponent<BoxCollider2D>();
            b->SetSize({0.5f, 0.3f});
            b->SetEnabled(false);
        }
    }
    // Adds the object to pieces, which the checks walk, but not to the ragdoll's bones; the caller
    // has to list it there. The piece has no parent, so switching the ragdoll object off does not
    // reach it.
    SceneObject* Piece(const std::string& name, Vec2 at, bool body, bool box) {
        SceneObject* o = scene.CreateObject(name);
        o->transform().SetPosition({at.x, at.y, 0});
        Posed(*o, body, box);
        pieces.push_back(o);
        return o;
    }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60))); }

    // Physical: simulated, dynamic, box and joint on. Frozen (or posed): the opposite. Missing parts
    // are ignored.
    static bool Is(const SceneObject& o, bool physical) {
        // An object with none of the parts passes for both states, so a bare piece needs another
        // check, such as its layer.
        bool ok = true;
        if (auto* rb = o.GetComponent<Rigidbody2D>())
            ok = ok && rb->simulated() == physical && rb->isKinematic() == !physical;
        if (auto* box = o.GetComponent<BoxCollider2D>()) ok = ok && box->enabled() == physical;
        if (auto* joint = o.GetComponent<HingeJoint2D>()) ok = ok && joint->enabled() == physical;
        return ok;
    }
    // False for a half-switched piece whichever state is asked for, so AllPieces(false) is a
    // stronger claim than !AllPieces(true).
    bool AllPieces(bool physical) const {
        for (SceneObject* p : pieces)
            if (!Is(*p, physical)) return false;
        return true;
    }
    // Every body of the set weighs next to nothing, in both modes.
    bool LightBodies() const {
        for (SceneObject* p : pieces)
            if (auto* rb = p->GetComponent<Rigidbody2D>(); rb && rb->mass() != kPieceMass) return false;
        return carrier->GetComponent<Rigidbody2D>()->mass() == kPieceMass;
    }
    std::vector<Vec3> Positions() const {
        std::vector<Vec3> out;
        for (SceneObject* p : pieces) out.push_back(p->transform().position());
        return out;
    }
};

TEST_F(RagDollTest, ByDefaultThePiecesFallAndStayPhysical) {
    ragDoll->UpdatePhysics(true);
    EXPECT_TRUE(AllPieces(true));
    EXPECT_TRUE(Is(*carrier, true));
    EXPECT_TRUE(LightBodies());
    for (SceneObject* p : pieces) EXPECT_EQ(p->layer(), kRagDollLayer);
    Seconds(10);
    EXPECT_TRUE(AllPieces(true));
    // At -1 no freeze is scheduled, which is why the pieces are still physical after 10 s.
    EXPECT_EQ(ragDoll->StopAfterTime, -1);
    for (SceneObject* p : pieces) {
        SCOPED_TRACE(p->name);
        const float y = p->transform().position().y;
        EXPECT_LT(y, 1.0f);   // fell from about 2
        EXPECT_GT(y, -0.6f);  // and lies on the ground, whose top is at -0.5
    }
}

// The freeze at 3 s schedules a second one at 6 s, which finds the pieces frozen (or, here, switched
// on again by hand) and freezes them once more; after that nothing is scheduled.
TEST_F(RagDollTest, StopAfterTimeFreezesTwiceThenNeverAgain) {
    ragDoll->StopAfterTime = 3;
    ragDoll->UpdatePhysics(true);
    Seconds(2.9f);
    EXPECT_TRUE(AllPieces(true));
    EXPECT_EQ(ragDoll->StopAfterTime, 3);
    Seconds(0.2f);
    EXPECT_TRUE(AllPieces(false));
    EXPECT_TRUE(Is(*carrier, false));
    EXPECT_TRUE(LightBodies());
    // The freeze itself sets this back to -1, so the UpdatePhysics call at 3.5 s finds nothing to
    // schedule and the freeze at 6 s is the one left over from here.
    EXPECT_EQ(ragDoll->StopAfterTime, -1);
    for (SceneObject* p : pieces) EXPECT_EQ(p->layer(), kRagDollLayer);  // freezing keeps the layer
    const std::vector<Vec3> where = Positions();
    Seconds(0.4f);
    EXPECT_EQ(Positions(), where);  // frozen where they were

    ragDoll->UpdatePhysics(true);  // at 3.5 s; schedules nothing itself
    // Stops at 5.9 s, just short of the second freeze, to show that the pieces stay physical until
    // then.
    Seconds(2.4f);
    EXPECT_TRUE(AllPieces(true));
    Seconds(0.2f);  // 6.1 s: the second freeze
    EXPECT_TRUE(AllPieces(false));

    ragDoll->UpdatePhysics(true);
    Seconds(10);
    EXPECT_TRUE(AllPieces(true));
}

TEST_F(RagDollTest, InactiveRagdollObjectSchedulesNoFreeze) {
    ragDoll->StopAfterTime = 1;
    ragDoll->gameObject().SetActive(false);
    LogCapture log;
    ragDoll->UpdatePhysics(true);
    Seconds(2);
    EXPECT_TRUE(AllPieces(true));
    // The freeze would have set this to -1; an unchanged 1 shows that it never ran, even though
    // the pieces did become physical.
    EXPECT_EQ(ragDoll->StopAfterTime, 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(RagDollTest, MissingPartsAreSkippedForThatPieceOnly) {
    // Both lists are emptied together: a piece from SetUp left only in pieces would stay posed and
    // fail AllPieces(true).
    ragDoll->bones.clear();
    pieces.clear();
    ragDoll->parent = nullptr;
    SceneObject* bodyOnly = Piece("BodyOnly", {-2, 2}, true, false);
    SceneObject* boxOnly = Piece("BoxOnly", {-1, 2}, false, true);
    SceneObject* bare = Piece("Bare", {1, 2}, false, false);
    SceneObject* full = Piece("Full", {2, 2}, true, true);
    SceneObject* jointOnly = Piece("JointOnly", {3, 2}, false, false);
    jointOnly->AddComponent<HingeJoint2D>()->SetEnabled(false);
    for (SceneObject* p : pieces) ragDoll->bones.push_back(&p->transform());
    // The null sits between BoxOnly and Bare, so the pieces after it also show that the loop goes
    // on.
    ragDoll->bones.insert(ragDoll->bones.begin() + 2, nullptr);

    ragDoll->UpdatePhysics(true);
    EXPECT_TRUE(AllPieces(true));
    // AllPieces ignores missing parts, so these lines make sure that the parts which do exist were
    // switched on.
    EXPECT_TRUE(bodyOnly->GetComponent<Rigidbody2D>()->simulated());
    EXPECT_TRUE(boxOnly->GetComponent<BoxCollider2D>()->enabled());
    EXPECT_TRUE(jointOnly->GetComponent<HingeJoint2D>()->enabled());
    EXPECT_TRUE(full->GetComponent<Rigidbody2D>()->simulated());
    for (SceneObject* p : pieces) EXPECT_EQ(p->layer(), kRagDollLayer);
    EXPECT_EQ(bare->layer(), kRagDollLayer);
}

TEST_F(RagDollTest, UpdateCommandActsOnlyWithUsePhysicsSet) {
    ragDoll->ChangeType();
    Seconds(0.5f);
    EXPECT_TRUE(AllPieces(false));
    for (SceneObject* p : pieces) EXPECT_EQ(p->layer(), 0);
    ragDoll->usePhysics = true;
    // Takes effect within the call; no frame has to run before the pieces are physical.
    ragDoll->ChangeType();
    EXPECT_TRUE(AllPieces(true));
}

}  // namespace
