#include "PhysicsFixture.h"

namespace {

using TransformSync2D = PhysicsFixture;

TEST_F(TransformSync2D, DynamicBodiesWriteTheirPoseAndWritingTheTransformTeleports) {
    SceneObject* o = Crate("Crate", {0, 10});
    Rigidbody2D& rb = Body(o);
    rb.SetAngularVelocity(90);
    Steps(10);
    EXPECT_NEAR(o->transform().rotation(), 90 * 10 * kStep, 0.5f);
    EXPECT_FLOAT_EQ(o->transform().position().y, rb.position().y);
    const Vec2 v = rb.velocity();
    o->transform().SetPosition({5, 20, 3});
    Steps(1);
    EXPECT_NEAR(rb.position().x, 5, 1e-4f);
    EXPECT_NEAR(rb.position().y, 20 + (v.y - 9.81f * kStep) * kStep, 1e-3f);  // the velocity carried on
    EXPECT_FLOAT_EQ(o->transform().position().z, 3);                          // depth is the transform's own
}

TEST_F(TransformSync2D, KinematicBodyUnderAMovingParentRidesAlong) {
    SceneObject* target = Crate("Target", {0, 0});
    Body(target).SetGravityScale(0);
    Body(target).SetVelocity({2, 0});
    // Stuck out beside the target's own box (overlapping, the two solids would push each other).
    SceneObject* arrow = Object("Arrow", {0.8f, 0.25f}, target);
    Rigidbody2D* rb = arrow->AddComponent<Rigidbody2D>();
    rb->SetKinematic(true);
    arrow->AddComponent<BoxCollider2D>()->SetSize({0.3f, 0.05f});
    Steps(25);
    EXPECT_NEAR(target->transform().position().x, 1, 1e-3f);
    EXPECT_NEAR(arrow->transform().position().x, 1.8f, 1e-3f);
    // The body itself, not only the transform: queries find it where it is drawn.
    EXPECT_NEAR(rb->position().x, 1.8f, 1e-3f);
    EXPECT_NEAR(rb->position().y, 0.25f, 1e-3f);
    EXPECT_EQ(Physics2D::OverlapPoint({1.8f, 0.25f}), arrow->GetComponent<BoxCollider2D>());
}

TEST_F(TransformSync2D, ReparentingKeepsTheWorldPose) {
    SceneObject* holder = Object("Holder", {3, 4});
    holder->transform().SetRotation(30);
    holder->transform().SetLocalScale({2, 2, 1});
    SceneObject* o = Crate("Crate", {1, 1});
    Rigidbody2D& rb = Body(o);
    rb.SetKinematic(true);
    Steps(1);
    o->transform().SetParent(&holder->transform());
    Steps(1);
    EXPECT_NEAR(rb.position().x, 1, 1e-4f);
    EXPECT_NEAR(rb.position().y, 1, 1e-4f);
    EXPECT_NEAR(rb.rotation(), 0, 1e-3f);
    // Moving the parent now moves the kinematic body.
    holder->transform().SetPosition({4, 4, 0});
    Steps(1);
    EXPECT_NEAR(rb.position().x, 2, 1e-4f);
}

TEST_F(TransformSync2D, ChildCollidersFollowMovesScalesAndNewOwners) {
    SceneObject* rider = Object("Rider", {0, 0});
    Rigidbody2D* rb = rider->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    SceneObject* arm = Object("Arm", {1, 0}, rider);
    BoxCollider2D* box = arm->AddComponent<BoxCollider2D>();
    box->SetSize({0.5f, 0.5f});
    Steps(1);
    EXPECT_EQ(box->attachedRigidbody(), rb);
    EXPECT_EQ(Physics2D::OverlapPoint({1, 0}), box);
    // Animated relative to the body: the shape moves with it.
    arm->transform().SetLocalPosition({0, 2, 0});
    Steps(1);
    EXPECT_EQ(Physics2D::OverlapPoint({1, 0}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 2}), box);
    // Scaled: a 0.5 box at scale 4 reaches 1 from its centre.
    arm->transform().SetLocalScale({4, 4, 1});
    Steps(1);
    EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 2}), box);
    // The body moves its child colliders as one.
    rb->SetVelocity({1, 0});
    Steps(50);
    EXPECT_EQ(Physics2D::OverlapPoint({1.9f, 2}), box);
    // Without the body the collider turns static where it is; a new body adopts it.
    rb->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({1.9f, 2}), box);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    Rigidbody2D* own = arm->AddComponent<Rigidbody2D>();
    Steps(1);
    EXPECT_EQ(box->attachedRigidbody(), own);
}

TEST_F(TransformSync2D, ABodyMadeSimulatedAgainStartsFromItsTransform) {
    SceneObject* piece = Crate("Piece", {0, 5});
    Rigidbody2D& rb = Body(piece);
    rb.SetSimulated(false);
    rb.SetKinematic(true);
    Steps(3);
    piece->transform().SetPositionAndRotation({2, 7, 0}, 45);  // animated while off
    Steps(3);
    EXPECT_FLOAT_EQ(piece->transform().position().x, 2);
    rb.SetMass(0.0001f);
    rb.SetSimulated(true);
    rb.SetKinematic(false);
    EXPECT_NEAR(rb.position().x, 2, 1e-5f);
    EXPECT_NEAR(rb.rotation(), 45, 1e-3f);
    Steps(5);
    EXPECT_LT(piece->transform().position().y, 7);
    EXPECT_NEAR(piece->transform().position().x, 2, 1e-3f);
}

TEST_F(TransformSync2D, ABodyThatFallsAsleepLeavesItsLastPoseOnItsTransform) {
    // Box2D moves a body in the step that puts it to sleep; the write-back, which passes over
    // sleeping bodies, must still take that step's pose.
    Ground("Ground", {0, -0.5f}, {20, 1});
    SceneObject* crate = Crate("Crate", {0, 2});
    Body(crate).SetAngularVelocity(40);
    int steps = 0;
    while (Body(crate).IsAwake() && steps < 500) {
        Steps(1);
        ++steps;
    }
    ASSERT_FALSE(Body(crate).IsAwake());
    Steps(5);
    EXPECT_EQ(crate->transform().position().xy(), Body(crate).position());
    EXPECT_FLOAT_EQ(crate->transform().rotation(), Body(crate).rotation());
}

// Everything at rest: a crate asleep on the ground, a kinematic rider held by a plain object, and a
// static post. Physics hears of game code's changes only through the transforms it watches, so each
// case makes a change that list could miss and checks the body landed where it was put.
class TransformSyncAtRest;
struct RestMoveCase {
    const char* name;
    void (*act)(TransformSyncAtRest&);
    const char* body;  // the object whose body must end where the case put it
    Vec2 expected;
    float degrees = 0;
};
void PrintTo(const RestMoveCase& c, std::ostream* os) { *os << c.name; }

class TransformSyncAtRest : public PhysicsFixture, public ::testing::WithParamInterface<RestMoveCase> {
public:
    SceneObject* crate = nullptr;
    SceneObject* holder = nullptr;
    SceneObject* rider = nullptr;
    SceneObject* post = nullptr;

    void SetUp() override {
        Ground("Ground", {0, -0.5f}, {40, 1});
        crate = Crate("Crate", {0, 0.5f});
        holder = Object("Holder", {5, 0});
        rider = Object("Rider", {0, 2}, holder);
        rider->transform().SetLocalPosition({0, 2, 0});
        rider->AddComponent<Rigidbody2D>()->SetKinematic(true);
        rider->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
        post = Ground("Post", {-5, 3}, {0.5f, 0.5f});
        for (int i = 0; i < 200 && Body(crate).IsAwake(); ++i) Steps(1);
        ASSERT_FALSE(Body(crate).IsAwake());
        Steps(1);
    }
    SceneObject* Named(const char* name) const {
        for (SceneObject* o : {crate, holder, rider, post})
            if (o && o->name == name) return o;
        return nullptr;
    }
};

TEST_P(TransformSyncAtRest, AMoveByGameCodeReachesTheBody) {
    const RestMoveCase& c = GetParam();
    c.act(*this);
    Steps(1);
    SceneObject* moved = Named(c.body);
    ASSERT_NE(moved, nullptr);
    const Rigidbody2D& rb = Body(moved);
    EXPECT_NEAR(rb.position().x, c.expected.x, 1e-3f);
    EXPECT_NEAR(rb.position().y, c.expected.y, 0.02f);  // falls for a step, rests on Box2D's skin
    EXPECT_NEAR(rb.rotation(), c.degrees, 1e-3f);
    // Every body agrees with its transform, moved or not.
    for (SceneObject* o : {crate, rider}) {
        if (!o) continue;
        EXPECT_NEAR(Body(o).position().x, o->transform().position().x, 1e-4f) << o->name;
        EXPECT_NEAR(Body(o).position().y, o->transform().position().y, 1e-4f) << o->name;
    }
    // Queries see the static post where its transform is.
    EXPECT_EQ(Physics2D::OverlapPoint(post->transform().position().xy()),
              post->GetComponent<BoxCollider2D>());
}

INSTANTIATE_TEST_SUITE_P(
    TransformSync2D, TransformSyncAtRest,
    ::testing::Values(RestMoveCase{"SleepingBodyMovedWakesWhereItWasPut",
                                   [](TransformSyncAtRest& w) {
                                       w.crate->transform().SetPosition({3, 4, 0});
                                   },
                                   "Crate",
                                   {3, 4}},
                      RestMoveCase{"MovedTwiceInAStepEndsAtTheLastPlace",
                                   [](TransformSyncAtRest& w) {
                                       w.crate->transform().SetPosition({3, 4, 0});
                                       w.crate->transform().SetPositionAndRotation({-2, 6, 0}, 30);
                                   },
                                   "Crate",
                                   {-2, 6},
                                   30},
                      RestMoveCase{"ParentMovedCarriesTheChildsBody",
                                   [](TransformSyncAtRest& w) {
                                       w.holder->transform().SetPosition({8, 1, 0});
                                   },
                                   "Rider",
                                   {8, 3}},
                      RestMoveCase{"ParentTurnedCarriesTheChildsBody",
                                   [](TransformSyncAtRest& w) { w.holder->transform().SetRotation(90); },
                                   "Rider",
                                   {3, 0},
                                   90},
                      RestMoveCase{"ReparentedUnderAMovedParent",
                                   [](TransformSyncAtRest& w) {
                                       w.crate->transform().SetParent(&w.holder->transform());
                                       w.holder->transform().SetPosition({9, 0, 0});
                                   },
                                   "Crate",
                                   {4, 0.5f}},
                      RestMoveCase{"StaticColliderMovedAlone",
                                   [](TransformSyncAtRest& w) {
                                       w.post->transform().SetPosition({-6, 4, 0});
                                   },
                                   "Crate",
                                   {0, 0.5f}},
                      RestMoveCase{"MovedThenDestroyedLeavesTheOthersMoved",
                                   [](TransformSyncAtRest& w) {
                                       w.crate->transform().SetPosition({3, 4, 0});
                                       w.holder->transform().SetPosition({8, 1, 0});
                                       w.post->transform().SetPosition({-6, 4, 0});
                                       w.scene.DestroyImmediate(w.crate);
                                       w.crate = nullptr;
                                   },
                                   "Rider",
                                   {8, 3}},
                      RestMoveCase{"MovedWhileSwitchedOffStartsThereWhenOn",
                                   [](TransformSyncAtRest& w) {
                                       w.crate->SetActive(false);
                                       w.crate->transform().SetPosition({3, 4, 0});
                                       w.crate->SetActive(true);
                                   },
                                   "Crate",
                                   {3, 4}},
                      RestMoveCase{"MovedThenSwitchedOffAndOnInTheSameStep",
                                   [](TransformSyncAtRest& w) {
                                       w.holder->transform().SetPosition({8, 1, 0});
                                       w.rider->SetActive(false);
                                       w.rider->SetActive(true);
                                   },
                                   "Rider",
                                   {8, 3}},
                      RestMoveCase{"MovedWhileUnsimulatedStartsThereWhenSimulated",
                                   [](TransformSyncAtRest& w) {
                                       Rigidbody2D& rb = TransformSyncAtRest::Body(w.crate);
                                       rb.SetSimulated(false);
                                       w.crate->transform().SetPosition({3, 4, 0});
                                       w.Steps(1);
                                       rb.SetSimulated(true);
                                   },
                                   "Crate",
                                   {3, 4}},
                      RestMoveCase{"MovedOnceSimulatedAgain",
                                   [](TransformSyncAtRest& w) {
                                       Rigidbody2D& rb = TransformSyncAtRest::Body(w.crate);
                                       rb.SetSimulated(false);
                                       w.Steps(1);
                                       rb.SetSimulated(true);
                                       w.Steps(1);
                                       w.crate->transform().SetPosition({3, 4, 0});
                                   },
                                   "Crate",
                                   {3, 4}}));

// The write-back looks only at bodies Box2D moves, listed again when a body comes, goes or changes
// its type or simulated flag. Each case makes one such change after the list was made (a few steps
// in, beside a body that never moves) and checks the falling body's transform follows it.
class WriteBackList;
struct WriteBackCase {
    const char* name;
    SceneObject* (*act)(WriteBackList&);  // returns the object whose body now falls
};
void PrintTo(const WriteBackCase& c, std::ostream* os) { *os << c.name; }

class WriteBackList : public PhysicsFixture, public ::testing::WithParamInterface<WriteBackCase> {
public:
    SceneObject* still = nullptr;  // unsimulated all along
    SceneObject* falling = nullptr;

    void SetUp() override {
        still = Crate("Still", {-5, 5});
        Body(still).SetSimulated(false);
        falling = Crate("Falling", {5, 5});
        Steps(2);
    }
};

TEST_P(WriteBackList, ABodyThatStartsMovingIsWrittenBack) {
    SceneObject* o = GetParam().act(*this);
    ASSERT_NE(o, nullptr);
    const float start = o->transform().position().y;
    Steps(5);
    EXPECT_LT(o->transform().position().y, start - 0.01f);
    EXPECT_EQ(o->transform().position().xy(), Body(o).position());
    // The body that was falling all along still is, wherever its slot went.
    if (o != falling && falling) {
        EXPECT_EQ(falling->transform().position().xy(), Body(falling).position());
    }
}

INSTANTIATE_TEST_SUITE_P(
    TransformSync2D, WriteBackList,
    ::testing::Values(
        WriteBackCase{"AddedAfterTheFirstSteps",
                      [](WriteBackList& w) {
                          return w.Crate("Late", {0, 5});
                      }},
        WriteBackCase{"SimulatedAgain",
                      [](WriteBackList& w) {
                          WriteBackList::Body(w.still).SetSimulated(true);
                          return w.still;
                      }},
        WriteBackCase{"StaticMadeDynamic",
                      [](WriteBackList& w) {
                          SceneObject* post = w.Crate("Post", {0, 5});
                          WriteBackList::Body(post).SetBodyType(RigidbodyType2D::Static);
                          w.Steps(2);
                          WriteBackList::Body(post).SetBodyType(RigidbodyType2D::Dynamic);
                          return post;
                      }},
        WriteBackCase{"KinematicUnsimulatedMadeDynamicAndSimulated",
                      [](WriteBackList& w) {
                          Rigidbody2D& rb = WriteBackList::Body(w.still);
                          rb.SetKinematic(true);
                          w.Steps(1);
                          rb.SetKinematic(false);
                          rb.SetSimulated(true);
                          return w.still;
                      }},
        // A body that goes hands its slot to the last one: the list must follow that body there.
        WriteBackCase{"AnUnsimulatedBodySwitchedOff",
                      [](WriteBackList& w) {
                          SceneObject* late = w.Crate("Late", {0, 5});
                          w.Steps(2);
                          WriteBackList::Body(w.still).SetEnabled(false);
                          return late;
                      }},
        WriteBackCase{"AnUnsimulatedBodyDestroyed", [](WriteBackList& w) {
                          SceneObject* late = w.Crate("Late", {0, 5});
                          w.Steps(2);
                          w.scene.DestroyImmediate(w.still);
                          w.still = nullptr;
                          return late;
                      }}));

TEST_F(TransformSyncAtRest, ALayerChangedAtRestRefiltersItsContacts) {
    crate->AddComponent<ContactRecorder>();
    Steps(1);
    Layers::SetCollide(0, 12, false);
    crate->SetLayer(12);
    Steps(1);
    EXPECT_EQ(Count("Crate.CollisionExit Ground"), 1u);
    crate->SetLayer(0);
    Body(crate).WakeUp();
    Steps(2);
    EXPECT_EQ(Count("Crate.CollisionEnter Ground"), 1u);
}

// Moves a post when the crate lands on it: game code in a notification, after the write-back.
class MovePostOnLanding : public Component {
    SUNDOWN_COMPONENT(MovePostOnLanding)
public:
    SceneObject* post = nullptr;
    void OnCollisionEnter2D(const Collision2D&) override { post->transform().SetPosition({-6, 4, 0}); }
};

TEST_F(TransformSyncAtRest, AColliderMovedInsideANotificationIsPickedUpAtTheNextStep) {
    crate->AddComponent<MovePostOnLanding>()->post = post;
    crate->transform().SetPosition({0, 1.5f, 0});  // drops onto the ground again
    for (int i = 0; i < 50 && post->transform().position().x != -6; ++i) Steps(1);
    ASSERT_EQ(post->transform().position().x, -6);
    Steps(1);
    EXPECT_EQ(Physics2D::OverlapPoint({-6, 4}), post->GetComponent<BoxCollider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint({-5, 3}), nullptr);
}

}  // namespace
