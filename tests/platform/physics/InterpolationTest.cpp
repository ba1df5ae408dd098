// Interpolated bodies: drawn between their last two physics steps by the step fraction, at any frame
// rate; a teleport is shown where it lands; game code keeps reading the stepped pose.
#include "PhysicsFixture.h"
#include "platform/render/DrawTransform.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A real engine and Box2D world, with bodies gliding at constant velocity and spin (no gravity, no drag).
struct GliderWorld : EngineFixture {
    static constexpr float kStep = PhysicsFixture::kStep;
    static constexpr Vec2 kVelocity{3, -1};
    static constexpr float kSpin = 45;  // degrees per second

    GliderWorld() { Physics2D::ResetSettings(); }
    ~GliderWorld() { Physics2D::ResetSettings(); }

    SceneObject* Object(const std::string& name, Vec2 at, SceneObject* parent = nullptr) {
        SceneObject* o = scene.CreateObject(name, parent ? &parent->transform() : nullptr);
        o->transform().SetPosition(Vec3(at));
        return o;
    }
    SceneObject* Glider(const std::string& name, Vec2 at, RigidbodyInterpolation2D mode) {
        SceneObject* o = Object(name, at);
        Rigidbody2D* rb = o->AddComponent<Rigidbody2D>();
        rb->SetGravityScale(0);
        rb->SetAngularDrag(0);
        rb->SetInterpolation(mode);
        rb->SetVelocity(kVelocity);
        rb->SetAngularVelocity(kSpin);
        return o;
    }
    static Rigidbody2D& Body(SceneObject* o) { return *o->GetComponent<Rigidbody2D>(); }
};

struct FrameRate {
    const char* name;
    float dt;
};

// Notes the stepped pose each fixed step finds: the pose before that step.
class StepStart : public Component {
    SUNDOWN_COMPONENT(StepStart)
public:
    Vec2 position{};
    float rotation = 0;
    void FixedUpdate() override {
        position = transform().position().xy();
        rotation = transform().rotation();
    }
};

TEST(Interpolation2D, ShownPoseLiesBetweenTheLastTwoStepsByTheStepFraction) {
    // 50 Hz physics under frames of other lengths; the step leftovers then cycle through fractions.
    const FrameRate rates[] = {{"30 Hz", 1 / 30.0f}, {"45 Hz", 1 / 45.0f}, {"50 Hz", 1 / 50.0f},
                               {"60 Hz", 1 / 60.0f}, {"75 Hz", 1 / 75.0f}, {"144 Hz", 1 / 144.0f},
                               {"uneven", 0.013f}};
    for (const FrameRate& rate : rates) {
        GliderWorld w;
        SceneObject* o = w.Glider("Glider", {0, 0}, RigidbodyInterpolation2D::Interpolate);
        const StepStart* before = o->AddComponent<StepStart>();
        const Transform& t = o->transform();
        double elapsed = 0;
        float lastShownX = NAN;
        int stillFrames = 0;
        for (int frame = 0; frame < 120; ++frame) {
            w.engine.Frame(rate.dt);
            elapsed += rate.dt;
            if (elapsed < GliderWorld::kStep) continue;  // no step yet: nothing to blend
            const Vec2 from = before->position, to = t.position().xy();
            const float f = w.engine.clock().stepFraction();
            const Vec3 shown = t.shownPosition();
            const std::string where = std::string(rate.name) + " frame " + std::to_string(frame);
            EXPECT_NEAR(shown.x, from.x + (to.x - from.x) * f, 1e-4f) << where;
            EXPECT_NEAR(shown.y, from.y + (to.y - from.y) * f, 1e-4f) << where;
            EXPECT_GE(shown.x, std::min(from.x, to.x) - 1e-5f) << where;
            EXPECT_LE(shown.x, std::max(from.x, to.x) + 1e-5f) << where;
            const PlaneMove m = t.shownMove();
            const float shownAngle = t.rotation() + std::atan2(m.s, m.c) * kRad2Deg;
            EXPECT_NEAR(shownAngle, before->rotation + (t.rotation() - before->rotation) * f, 1e-3f) << where;
            // Even motion: one step behind the clock, whatever the frame rate.
            EXPECT_NEAR(shown.x, GliderWorld::kVelocity.x * (elapsed - GliderWorld::kStep), 2e-4f) << where;
            if (shown.x == lastShownX) ++stillFrames;
            lastShownX = shown.x;
        }
        EXPECT_EQ(stillFrames, 0) << rate.name;
    }
}

TEST(Interpolation2D, SteppedPoseShowsUnevenMotionAndNoneDrawsIt) {
    GliderWorld w;
    // At 60 frames a second over 50 steps every sixth frame has no step: the stepped pose stands
    // still there. A body without interpolation is drawn just so; its transform and body agree.
    SceneObject* plain = w.Glider("Plain", {0, 0}, RigidbodyInterpolation2D::None);
    int stillFrames = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const float x = plain->transform().position().x;
        w.Frames(1);
        const Transform& t = plain->transform();
        if (t.position().x == x) ++stillFrames;
        EXPECT_EQ(t.shownPosition(), t.position()) << frame;
        EXPECT_TRUE(t.shownMove().identity) << frame;
        EXPECT_FLOAT_EQ(w.Body(plain).position().x, t.position().x);
    }
    EXPECT_EQ(stillFrames, 10);
}

TEST(Interpolation2D, GameCodeAndPhysicsReadTheSteppedPose) {
    GliderWorld w;
    SceneObject* a = w.Glider("A", {0, 0}, RigidbodyInterpolation2D::Interpolate);
    SceneObject* b = w.Glider("B", {0, 0}, RigidbodyInterpolation2D::None);
    for (int frame = 0; frame < 37; ++frame) {
        w.Frames(1);
        EXPECT_EQ(a->transform().position(), b->transform().position()) << frame;
        EXPECT_EQ(w.Body(a).position(), w.Body(b).position()) << frame;
    }
    EXPECT_NE(a->transform().shownPosition(), a->transform().position());
}

TEST(Interpolation2D, ObjectsBelowAreDrawnCarriedByTheBody) {
    GliderWorld w;
    SceneObject* body = w.Glider("Rider", {0, 0}, RigidbodyInterpolation2D::Interpolate);
    SceneObject* graphics = w.Object("Graphics", {0, 0}, body);
    SceneObject* hat = w.Object("Hat", {0.5f, 1.5f}, graphics);
    hat->transform().SetLocalRotation(20);
    // A moving body of its own below it is drawn where its own simulation has it.
    SceneObject* loose = w.Object("Loose", {0, -1}, body);
    loose->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    w.Frames(23);
    const PlaneMove m = body->transform().shownMove();
    ASSERT_FALSE(m.identity);
    const Transform& h = hat->transform();
    const Vec2 want = m.Apply(h.position().xy());
    EXPECT_NEAR(h.shownPosition().x, want.x, 1e-5f);
    EXPECT_NEAR(h.shownPosition().y, want.y, 1e-5f);
    // What the renderers draw with.
    const DrawTransform d = DrawTransform::Of(h);
    EXPECT_NEAR(d.origin.x, want.x, 1e-5f);
    EXPECT_NEAR(d.origin.y, want.y, 1e-5f);
    const Vec2 right = m.Apply(h.TransformPoint({1, 0, 0}).xy()) - want;
    EXPECT_NEAR(d.x.x, right.x, 1e-5f);
    EXPECT_NEAR(d.x.y, right.y, 1e-5f);
    EXPECT_EQ(loose->transform().shownPosition(), loose->transform().position());
}

// Ways the body gets somewhere without travelling there.
struct Teleport {
    const char* name;
    void (*apply)(GliderWorld& w, SceneObject* o, Vec2 to);
};

class TeleportInFixedUpdate : public Component {
    SUNDOWN_COMPONENT(TeleportInFixedUpdate)
public:
    Vec2 to{};
    bool armed = false;
    void FixedUpdate() override {
        if (!armed) return;
        armed = false;
        transform().SetPosition(Vec3(to));
    }
};

TEST(Interpolation2D, TeleportsAreShownWhereTheyLandAndNeverBlendFromTheOldPlace) {
    const Teleport ways[] = {
        {"transform set between frames",
         [](GliderWorld&, SceneObject* o, Vec2 to) { o->transform().SetPosition(Vec3(to)); }},
        {"transform set in FixedUpdate",
         [](GliderWorld& w, SceneObject* o, Vec2 to) {
             auto* c = o->AddComponent<TeleportInFixedUpdate>();
             c->to = to;
             c->armed = true;
             w.Frames(1);  // the step that takes it
         }},
        {"switched off, moved, on",
         [](GliderWorld&, SceneObject* o, Vec2 to) {
             o->SetActive(false);
             o->transform().SetPosition(Vec3(to));
             o->SetActive(true);
         }},
        {"unsimulated, moved, simulated",
         [](GliderWorld&, SceneObject* o, Vec2 to) {
             Rigidbody2D& rb = GliderWorld::Body(o);
             rb.SetSimulated(false);
             o->transform().SetPosition(Vec3(to));
             rb.SetSimulated(true);
         }},
        {"interpolation turned on after a jump",
         [](GliderWorld&, SceneObject* o, Vec2 to) {
             Rigidbody2D& rb = GliderWorld::Body(o);
             rb.SetInterpolation(RigidbodyInterpolation2D::None);
             o->transform().SetPosition(Vec3(to));
             rb.SetInterpolation(RigidbodyInterpolation2D::Interpolate);
         }},
    };
    const Vec2 far{100, 50};
    for (const Teleport& way : ways) {
        GliderWorld w;
        SceneObject* o = w.Glider("Glider", {0, 0}, RigidbodyInterpolation2D::Interpolate);
        w.Frames(17);
        way.apply(w, o, far);
        const Transform& t = o->transform();
        // Shown at the new place at once, and from then on only between it and where it goes.
        for (int frame = 0; frame < 20; ++frame) {
            const Vec3 shown = t.shownPosition();
            const std::string where = std::string(way.name) + " frame " + std::to_string(frame);
            EXPECT_GE(shown.x, far.x - 1e-4f) << where;
            EXPECT_LE(shown.x, t.position().x + 1e-4f) << where;
            EXPECT_LE(shown.y, far.y + 1e-4f) << where;
            w.Frames(1);
        }
    }
}

TEST(Interpolation2D, ANewBodyStartsStillWhereItIsPlaced) {
    GliderWorld w;
    w.Frames(7);  // a clock part way into a step
    SceneObject* o = w.Glider("Spawned", {4, 2}, RigidbodyInterpolation2D::Interpolate);
    w.Frames(1);  // enabled now; a step may or may not have run
    const Vec3 shown = o->transform().shownPosition();
    EXPECT_GE(shown.x, 4 - 1e-5f);
    EXPECT_LE(shown.x, o->transform().position().x + 1e-5f);
}

}  // namespace
