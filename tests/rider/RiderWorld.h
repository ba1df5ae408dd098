#pragma once
// Test world for the rider: a real physics world with flat edge-collider ground, and a rider built
// the way the level builds it (body with frozen rotation and a frictionless "Player" box, an
// always-on feet circle that touches only the ground layer, the ground check at the feet, the
// graphics child), its motor and controller. The feet sit on the ignore-raycast layer, so the stuck
// test's box, which overlaps them, never finds the rider's own feet instead of what it stands on. Frames are
// one physics step each (0.02 s), so every frame runs exactly one FixedUpdate followed by one Update.
#include "EngineFixture.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody2D.h"
#include "rider/AnimalController.h"
#include "rider/AnimalData.h"
#include "rider/AnimalMotor.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Stands in for the input mapping: on every frame update it first runs the controller's InputLoop,
// then writes this frame's input, so the rider acts on it from the next frame. With `direct` it
// feeds the motor itself, which is how tests reach the run input while no stamina module exists.
class RiderDriver : public Component {
    SUNDOWN_COMPONENT(RiderDriver)
public:
    AnimalController* controller = nullptr;
    AnimalMotor* motor = nullptr;
    bool direct = false;
    Vec2 move;
    bool run = false;
    std::function<void()> onUpdate;  // before the InputLoop

    void Update() override {
        if (onUpdate) onUpdate();
        if (direct) {
            motor->InputLoop(move, run);
            return;
        }
        controller->InputLoop();
        controller->InputMove = move;
        controller->InputMoveModifier = run;
    }
};

// Runs a callback on every physics step, after the rider's own FixedUpdate and before Box2D steps.
class StepProbe : public Component {
    SUNDOWN_COMPONENT(StepProbe)
public:
    std::function<void()> onStep;
    void FixedUpdate() override {
        if (onStep) onStep();
    }
};

class RiderWorld : public EngineFixture {
public:
    static constexpr int kGround = 8;                     // the ground layer
    static constexpr int kFeet = Layers::kIgnoreRaycast;  // the rider's feet: touch the ground layer only
    static constexpr int kProps = 10;                     // crates and other things that are not ground
    static constexpr float kStep = 0.02f;
    static constexpr float kFeetRadius = 0.25f;
    static constexpr float kBodyBottom = 0.1f;  // the body box starts this far above the feet

    AnimalData data;
    SceneObject* rider = nullptr;
    Rigidbody2D* rb = nullptr;
    BoxCollider2D* body = nullptr;
    CircleCollider2D* feet = nullptr;
    Transform* groundCheck = nullptr;
    Transform* graphics = nullptr;
    AnimalMotor* motor = nullptr;
    AnimalController* controller = nullptr;
    RiderDriver* driver = nullptr;
    StepProbe* probe = nullptr;

    RiderWorld() {
        Physics2D::ResetSettings();
        Layers::SetCollisionMask(kFeet, LayerMask::Of(kGround));
        engine.Module<PhysicsModule>();
        // Content values of the ground check, sized to the feet; every other field keeps its default.
        data.motorData.groundLayer = LayerMask::Of(kGround);
        data.motorData.boxCastSize = {0.5f, 0.1f};
        data.motorData.raycastLength = 0.1f;
    }
    ~RiderWorld() { Physics2D::ResetSettings(); }

    SceneObject* Ground(std::vector<Vec2> points, int layer = kGround, const std::string& name = "Ground") {
        SceneObject* o = scene.CreateObject(name);
        o->SetLayer(layer);
        o->AddComponent<EdgeCollider2D>()->SetPoints(std::move(points));
        return o;
    }
    SceneObject* FlatGround() { return Ground({{-200, 0}, {200, 0}}); }

    // A static box whose top face is at `top`, centred on x.
    SceneObject* Box(const std::string& name, float x, float top, Vec2 size, int layer,
                     const std::string& tag = "Untagged") {
        SceneObject* o = scene.CreateObject(name);
        o->SetLayer(layer);
        o->SetTag(tag);
        o->transform().SetPosition({x, top - size.y / 2, 0});
        o->AddComponent<BoxCollider2D>()->SetSize(size);
        return o;
    }

    // The rider with its feet at `feetAt`. With `withMotor` false the controller has no motor.
    void BuildRider(Vec2 feetAt = {0, 0}, bool withMotor = true, bool withData = true) {
        rider = scene.CreateObject("Rider");
        rider->SetTag("Player");
        rider->transform().SetPosition({feetAt.x, feetAt.y, 0});
        rb = rider->AddComponent<Rigidbody2D>();
        rb->SetFreezeRotation(true);
        body = rider->AddComponent<BoxCollider2D>();
        body->SetSize({1.2f, 0.8f});
        body->SetOffset({0, kBodyBottom + 0.4f});
        body->SetFriction(0);

        SceneObject* f = scene.CreateObject("Feet", &rider->transform());
        f->SetTag("Player");
        f->SetLayer(kFeet);
        feet = f->AddComponent<CircleCollider2D>();
        feet->SetRadius(kFeetRadius);
        feet->SetOffset({0, kFeetRadius});
        feet->SetFriction(0);

        SceneObject* check = scene.CreateObject("GroundCheck", &rider->transform());
        groundCheck = &check->transform();
        graphics = &scene.CreateObject("Graphics", &rider->transform())->transform();

        if (withMotor) {
            motor = rider->AddComponent<AnimalMotor>();
            motor->rb = rb;
            motor->collider2d = body;
            motor->groundCheckPosition = groundCheck;
            motor->graphicsTransform = graphics;
        }
        controller = rider->AddComponent<AnimalController>();
        controller->animalData = withData ? &data : nullptr;
        controller->animalMotor = motor;
        driver = rider->AddComponent<RiderDriver>();
        driver->controller = controller;
        driver->motor = motor;
        probe = rider->AddComponent<StepProbe>();
    }

    void Steps(int n) { Frames(n, kStep); }
    void Seconds(float s) { Steps(static_cast<int>(std::lround(s / kStep))); }
    // Frames until `done` holds (checked after each), at most `limit`; false when it never did.
    bool StepUntil(const std::function<bool()>& done, int limit = 500) {
        for (int i = 0; i < limit; ++i) {
            Steps(1);
            if (done()) return true;
        }
        return false;
    }
    // Lets the rider settle on the ground and the first jump cool-down run out.
    void Settle() { Seconds(0.7f); }

    void Face(bool right) { graphics->SetLocalScale({right ? 1.0f : -1.0f, 1, 1}); }
    float FeetY() const { return rider->transform().position().y; }
};
