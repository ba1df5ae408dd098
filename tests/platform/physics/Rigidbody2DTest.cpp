/*
 * Checks how a Rigidbody2D turns settings, forces and impulses into motion, and that its transform
 * follows. Most tests set gravity scale to 0 so that the push under test is the only cause of
 * velocity, then compare with a value worked out by hand. Impulses and set velocities can be read
 * back at once, while a force shows only after the next step. The last tests cover refused values,
 * values set inside an activation batch, and the field names that Describe reports.
 */
#include "PhysicsFixture.h"
#include "platform/Log.h"

#include <ostream>
#include <set>

namespace {

using Rigidbody2DTest = PhysicsFixture;

// One row of the fall test. The scale must be positive and the steps at least 1, since the test
// also expects the body to end below its start.
struct FallCase {
    float gravityScale;
    int steps;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const FallCase& c, std::ostream* os) {
    *os << "gravity scale " << c.gravityScale << ", " << c.steps << " steps";
}

class Rigidbody2DFall : public PhysicsFixture, public ::testing::WithParamInterface<FallCase> {};

TEST_P(Rigidbody2DFall, VelocityAfterNStepsIsGravityTimesScaleTimesTime) {
    const FallCase c = GetParam();
    SceneObject* o = Object("Ball", {0, 100});
    Rigidbody2D* rb = o->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(c.gravityScale);
    Steps(c.steps);
    // Each step adds gravity * scale * 0.02 to the velocity, so it grows linearly: scale 2 over 10
    // steps gives -9.81 * 2 * 0.02 * 10 = -3.924. The tolerance is a fraction of that result, so
    // fast and slow rows are held to the same relative precision.
    const float expected = -9.81f * c.gravityScale * kStep * static_cast<float>(c.steps);
    EXPECT_NEAR(rb->velocity().y, expected, 1e-4f * std::abs(expected));
    EXPECT_FLOAT_EQ(rb->velocity().x, 0);
    // The transform follows the body.
    EXPECT_FLOAT_EQ(o->transform().position().y, rb->position().y);
    EXPECT_LT(o->transform().position().y, 100);
}

INSTANTIATE_TEST_SUITE_P(Rigidbody2D, Rigidbody2DFall,
                         ::testing::Values(FallCase{1, 10}, FallCase{2, 10}, FallCase{7, 5},
                                           FallCase{1, 50}));

TEST_F(Rigidbody2DTest, KinematicAndUnsimulatedBodiesDoNotFall) {
    SceneObject* kinematic = Object("Kinematic", {0, 10});
    kinematic->AddComponent<Rigidbody2D>()->SetKinematic(true);
    SceneObject* frozen = Object("Frozen", {5, 10});
    frozen->AddComponent<Rigidbody2D>()->SetSimulated(false);
    Steps(20);
    EXPECT_EQ(Body(kinematic).velocity(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(kinematic->transform().position().y, 10);
    EXPECT_FLOAT_EQ(frozen->transform().position().y, 10);
    // A kinematic body moves by its own velocity only.
    Body(kinematic).SetVelocity({1, 0});
    // 50 steps of 0.02 s make one second, so a speed of 1 carries the body from x = 0 to x = 1.
    Steps(50);
    EXPECT_NEAR(kinematic->transform().position().x, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(kinematic->transform().position().y, 10);
}

TEST_F(Rigidbody2DTest, ForceActsOverOneStepAndImpulseAtOnce) {
    struct Case {
        float mass;
        Vec2 push;
    };
    // The expected jumps are 3, 4 and 2. The last row divides two tiny numbers, 0.0002 / 0.0001,
    // and so shows that a very small mass is used as given and not raised to some minimum.
    for (Case c : {Case{1, {3, 0}}, Case{2.5f, {0, 10}}, Case{0.0001f, {0.0002f, 0}}}) {
        SCOPED_TRACE(c.mass);
        SceneObject* a = Object("Forced", {0, 0});
        Rigidbody2D* forced = a->AddComponent<Rigidbody2D>();
        forced->SetGravityScale(0);
        forced->SetMass(c.mass);
        SceneObject* b = Object("Kicked", {10, 0});
        Rigidbody2D* kicked = b->AddComponent<Rigidbody2D>();
        kicked->SetGravityScale(0);
        kicked->SetMass(c.mass);

        // Neither body has a collider, so nothing but the push can change their velocities.
        forced->AddForce(c.push);
        EXPECT_EQ(forced->totalForce(), c.push);
        kicked->AddForce(c.push, ForceMode2D::Impulse);
        const Vec2 jump = c.push / c.mass;
        // Above 1 the tolerance scales with the expected value; below 1 it stays absolute, so an
        // expected 0 still has some slack.
        EXPECT_NEAR(kicked->velocity().x, jump.x, 1e-4f * std::max(1.0f, jump.x));
        EXPECT_NEAR(kicked->velocity().y, jump.y, 1e-4f * std::max(1.0f, jump.y));

        Steps(1);
        // A force acts for one step's duration, so it gives 0.02 of what the same impulse gives:
        // push {0, 10} on mass 2.5 yields 0.08, against 4 for the impulse.
        const Vec2 expected = c.push / c.mass * kStep;
        EXPECT_NEAR(forced->velocity().x, expected.x, 1e-5f * std::max(1.0f, expected.x));
        EXPECT_NEAR(forced->velocity().y, expected.y, 1e-5f * std::max(1.0f, expected.y));
        // The step uses up the accumulated force and resets it, which is why the second step below
        // leaves the velocity unchanged.
        EXPECT_EQ(forced->totalForce(), Vec2(0, 0));
        Steps(1);  // the force does not carry over
        EXPECT_NEAR(forced->velocity().x, expected.x, 1e-5f * std::max(1.0f, expected.x));
        engine.Destroy(a);
        engine.Destroy(b);
        Steps(1);
    }
}

TEST_F(Rigidbody2DTest, ClearingTheAccumulatedForceCancelsIt) {
    SceneObject* o = Object("Arrow", {0, 0});
    Rigidbody2D* rb = o->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->AddForce({50, 0});
    // Overwrites the sum before any step has used it; otherwise the unit-mass body would reach 50
    // * 0.02 = 1.
    rb->SetTotalForce({0, 0});
    Steps(1);
    EXPECT_EQ(rb->velocity(), Vec2(0, 0));
}

TEST_F(Rigidbody2DTest, MassIsTheBodysOwnNotTheCollidersArea) {
    // A 4 x 2 box has area 8, yet an impulse of 2 gives the unit-mass body a speed of 2.
    SceneObject* big = Crate("Big", {0, 0}, {4, 2});
    Body(big).SetGravityScale(0);
    SceneObject* small = Crate("Small", {10, 0}, {0.2f, 0.2f});
    Body(small).SetGravityScale(0);
    Steps(1);
    Body(big).AddForce({2, 0}, ForceMode2D::Impulse);
    Body(small).AddForce({2, 0}, ForceMode2D::Impulse);
    EXPECT_FLOAT_EQ(Body(big).velocity().x, 2);
    EXPECT_FLOAT_EQ(Body(small).velocity().x, 2);
    // Turning the collider off keeps the mass.
    big->GetComponent<BoxCollider2D>()->SetEnabled(false);
    // Zeroed so that only the next impulse counts; without this the speed would read 2 + 3 = 5.
    Body(big).SetVelocity({0, 0});
    Body(big).AddForce({3, 0}, ForceMode2D::Impulse);
    EXPECT_FLOAT_EQ(Body(big).velocity().x, 3);
}

TEST_F(Rigidbody2DTest, SleepingBodiesWakeOnForceImpulseAndVelocity) {
    Ground("Ground", {0, -0.5f}, {20, 1});
    enum Wake { Force, Impulse, Velocity };
    for (Wake how : {Force, Impulse, Velocity}) {
        SCOPED_TRACE(static_cast<int>(how));
        SceneObject* o = Crate("Crate", {0, 0.5f});
        // 80 steps are 1.6 s. The crate starts with its underside exactly on the ground, so it has
        // no fall to settle from and rests long enough for Box2D to put it to sleep.
        Steps(80);
        ASSERT_FALSE(Body(o).IsAwake());
        switch (how) {
            // The push must beat gravity within a single step for the height check below: (100 -
            // 9.81) * 0.02 gives about 1.8 upward. The impulse and the set velocity both start at
            // 5 and lose only about 0.2.
            case Force: Body(o).AddForce({0, 100}); break;
            case Impulse: Body(o).AddForce({0, 5}, ForceMode2D::Impulse); break;
            case Velocity: Body(o).SetVelocity({0, 5}); break;
        }
        EXPECT_TRUE(Body(o).IsAwake());
        Steps(1);
        EXPECT_GT(o->transform().position().y, 0.5f);
        // The next round puts its crate in the same place, so this one has to be gone first or the
        // two would overlap.
        engine.Destroy(o);
        Steps(1);
    }
}

TEST_F(Rigidbody2DTest, DragSlowsLinearlyAndFreezeRotationStopsTurning) {
    SceneObject* o = Object("Sled", {0, 0});
    Rigidbody2D* rb = o->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetDrag(2);
    rb->SetVelocity({10, 0});
    Steps(1);
    // Box2D damps by dividing, not by subtracting a share: 10 / (1 + 0.02 * 2) is about 9.615,
    // where 10 * (1 - 0.04) would be 9.6 and miss the tolerance.
    EXPECT_NEAR(rb->velocity().x, 10 / (1 + kStep * 2), 1e-4f);

    SceneObject* w = Crate("Wheel", {5, 0});
    Body(w).SetGravityScale(0);
    Body(w).SetFreezeRotation(true);
    Body(w).SetAngularVelocity(90);
    Steps(5);
    EXPECT_FLOAT_EQ(w->transform().rotation(), 0);
    Body(w).SetFreezeRotation(false);
    // Set again because freezing stops the spin given earlier. Five steps at 90 degrees per second
    // turn at most 9 degrees, so the bound of 5 leaves room for angular drag.
    Body(w).SetAngularVelocity(90);
    Steps(5);
    EXPECT_GT(w->transform().rotation(), 5);
    EXPECT_FLOAT_EQ(Body(w).mass(), 1);  // freezing rebuilds Box2D's mass data; ours stays
    Body(w).AddForce({1, 0}, ForceMode2D::Impulse);
    EXPECT_NEAR(Body(w).velocity().x, 1, 1e-5f);
}

TEST_F(Rigidbody2DTest, BadValuesAreRefusedWithAnErrorNamingTheObject) {
    SceneObject* o = Object("Rider", {0, 0});
    Rigidbody2D* rb = o->AddComponent<Rigidbody2D>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Has to exist before the bad calls, since it counts the errors they log.
    LogCapture log;
    rb->SetMass(0);
    rb->SetMass(-1);
    rb->SetMass(nan);
    rb->SetVelocity({nan, 0});
    rb->AddForce({inf, 0});
    rb->AddForce({0, nan}, ForceMode2D::Impulse);
    rb->SetGravityScale(inf);
    // One error for each of the seven calls. Zero and negative masses are refused along with the
    // non-finite values.
    EXPECT_EQ(log.Count(LogLevel::Error), 7u);
    for (const LogLine& line : log.Lines())
        EXPECT_NE(line.message.find("Rider"), std::string::npos) << line.message;
    EXPECT_FLOAT_EQ(rb->mass(), 1);
    // A NaN or infinity that slipped through would spread from the body to the transform once
    // stepped, so finiteness is checked after stepping as well as the unchanged mass.
    Steps(3);
    EXPECT_TRUE(Mathf::IsFinite(rb->velocity()));
    EXPECT_TRUE(Mathf::IsFinite(o->transform().position()));
}

TEST_F(Rigidbody2DTest, AuthoredValuesSetBeforeEnablingAreCheckedAndUsed) {
    // As the content loader does: fields first, inside an activation batch, then wake.
    engine.BeginActivationBatch();
    SceneObject* o = Object("Loaded", {0, 0});
    Rigidbody2D* rb = o->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetVelocity({2, 0});
    rb->AddForce({0, 1}, ForceMode2D::Impulse);
    engine.EndActivationBatch();
    // No step has run, so this is the authored velocity plus the impulse on a unit mass: {2, 0} +
    // {0, 1}. Neither may be lost or applied twice when the batch ends.
    EXPECT_FLOAT_EQ(rb->velocity().x, 2);
    EXPECT_FLOAT_EQ(rb->velocity().y, 1);
}

// Collects the names a Describe declares.
class NameCollector : public FieldVisitor {
public:
    // A set, because the tests ask only whether a name was declared, not how often or in what
    // order.
    std::set<std::string> names;
    // Copies the view into an owned string, so the name stays valid after the visit that passed
    // it.
    void Add(std::string_view n) { names.insert(std::string(n)); }
    // This and the overrides below take one kind of field each and keep just the name. The value
    // references are left untouched, so describing a component to this visitor doesn't change it.
    void Value(std::string_view n, bool&, FieldUse) override { Add(n); }
    void Value(std::string_view n, int&, FieldUse) override { Add(n); }
    void Value(std::string_view n, float&, FieldUse) override { Add(n); }
    void Value(std::string_view n, std::string&, FieldUse) override { Add(n); }
    void Value(std::string_view n, Vec2&, FieldUse) override { Add(n); }
    void Value(std::string_view n, Vec3&, FieldUse) override { Add(n); }
    void Value(std::string_view n, Color&, FieldUse) override { Add(n); }
    void Value(std::string_view n, LayerMask&, FieldUse) override { Add(n); }
    void Enum(std::string_view n, int&, std::span<const std::string_view>, FieldUse) override { Add(n); }
    void ObjectRef(std::string_view n, SceneObject*&, FieldUse) override { Add(n); }
    void TransformRef(std::string_view n, Transform*&, FieldUse) override { Add(n); }
    void ComponentRef(std::string_view n, const ComponentSlot&, FieldUse) override { Add(n); }
    void AssetRef(std::string_view n, const AssetSlot&, FieldUse) override { Add(n); }
    void TemplateRef(std::string_view n, const ObjectTemplate*&, FieldUse) override { Add(n); }
    void Event(std::string_view n, AuthoredEvent&) override { Add(n); }
    void Record(std::string_view n, const std::function<void(Fields&)>&, FieldUse) override { Add(n); }
    void List(std::string_view n, const ListAccess&, FieldUse) override { Add(n); }
};

TEST_F(Rigidbody2DTest, DescribesEveryFieldTheDumpShows) {
    SceneObject* o = Crate("Crate", {0, 0});
    NameCollector names;
    Fields f(names);
    Body(o).Describe(f);
    // Checks for presence only: a further field in Describe passes, while a renamed or dropped one
    // fails and prints its name.
    for (const char* n : {"bodyType", "simulated", "mass", "gravityScale", "drag", "angularDrag",
                          "freezeRotation", "velocity", "angularVelocity"})
        EXPECT_TRUE(names.names.count(n)) << n;
    // A fresh collector, so that names gathered from the body can't satisfy the collider's checks.
    NameCollector box;
    Fields g(box);
    o->GetComponent<BoxCollider2D>()->Describe(g);
    for (const char* n : {"isTrigger", "offset", "friction", "bounciness", "sharedMaterial", "size"})
        EXPECT_TRUE(box.names.count(n)) << n;
}

}  // namespace
