#include "rider/AnimalMotor.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"

SUNDOWN_REGISTER_COMPONENT(AnimalMotor);

namespace {
constexpr float kBrakeTargetSpeed = 0.01f;  // target speeds at or below this brake instead
constexpr float kDashLift = 5;              // fixed upward kick added to every dash
}  // namespace

bool AnimalMotor::FacingRight() const { return graphicsTransform && graphicsTransform->localScale().x > 0; }

void AnimalMotor::Init(const AnimalMotorData& data) {
    if (!CheckForComponents()) return;
    motorData = &data;
    IsGrounded = true;
    isActive = true;
    wasGrounded = true;
    // jumpTimer stays 0: the first jump waits one full cool-down from the start.
}

bool AnimalMotor::CheckForComponents() {
    const char* missing = nullptr;
    if (!rb) missing = "Please assign Rigidbody2D component";
    else if (!collider2d) missing = "Please assign Collider2D component";
    else if (!groundCheckPosition) missing = "Please assign ground check position";
    else if (!graphicsTransform) missing = "Please assign graphics transform";
    if (!missing) return true;
    Log::Error(missing, &gameObject());
    return false;
}

void AnimalMotor::InputLoop(Vec2 inputMove, bool inputMoveModifier) {
    if (!isActive) return;
    CayoteTime();
    InputMove = inputMove;
    InputMoveModifier = inputMoveModifier;
    // Announced on the frame after the physics step that found them.
    if (justJumped) {
        OnJump.Raise();
        justJumped = false;
    }
    if (justLanded) {
        OnGround.Raise();
        justLanded = false;
    }
}

void AnimalMotor::CayoteTime() {
    if (jumpTimer < motorData->JumpCooldown) jumpTimer += Time::deltaTime();
}

void AnimalMotor::PhysicsLoop() {
    if (!isActive) return;
    Move(InputMove.x, InputDash, InputMoveModifier, InputJump);
    wasGrounded = IsGrounded;
    IsGrounded = CheckForGround();
    // A jump's own step is not a landing, even if the feet are still on the ground.
    if (!wasGrounded && IsGrounded && !justJumped) justLanded = true;
}

void AnimalMotor::Move(float horizontalInput, bool dash, bool inputRunning, bool inputJump) {
    const AnimalMotorData& d = *motorData;
    NormalizedVelocity = Mathf::Abs(CurrentVelocity.x) / d.RunSpeedMax;  // still last step's reading

    const bool running = inputRunning && d.CanRun;
    const float topSpeed = running ? d.RunSpeedMax : d.WalkSpeedMax;
    float gain = running ? d.RunAcc : d.WalkAcc;
    const float v = rb->velocity().x;
    const float target = topSpeed * horizontalInput;
    if (Mathf::Abs(target) <= kBrakeTargetSpeed) gain = d.GroundBrakeAcc;
    const float force = (target - v) * gain;

    CurrentVelocity = rb->velocity();
    DoDash(dash);
    ModifyGravity();
    if (IsGrounded) {
        Jump(inputJump);
        rb->AddForce({force, 0}, ForceMode2D::Force);
    }
    // No horizontal force in the air: the rider cannot steer there.
}

void AnimalMotor::ModifyGravity() {
    if (IsGrounded) {
        rb->SetGravityScale(1);
        return;
    }
    const float vy = rb->velocity().y;
    rb->SetGravityScale(vy < -motorData->GravityThreshold ? motorData->FallGravityMultiplier
                                                          : motorData->JumpGravityMultiplier);
}

void AnimalMotor::Jump(bool inputJump) {
    if (!IsGrounded || !inputJump || jumpTimer < motorData->JumpCooldown) return;
    justJumped = true;
    jumpTimer = 0;
    rb->SetGravityScale(1);
    InputJump = false;
    rb->AddForce({0, motorData->JumpSpeed}, ForceMode2D::Impulse);
}

bool AnimalMotor::CheckForGround() {
    const Vec2 origin = groundCheckPosition->position().xy();
    const RaycastHit2D hit = PhysicsWorld2D::Of(gameObject().scene())
                                 .BoxCast(origin, motorData->boxCastSize, 0, {0, -1},
                                          motorData->raycastLength, motorData->groundLayer);
    return hit || isStuck;
}

void AnimalMotor::OnCollisionStay2D(const Collision2D& /*collision*/) {
    if (!isActive) return;
    // What is wedged under the feet? Anything but the rider's own parts lets it stand and jump.
    const Vec2 origin = groundCheckPosition->position().xy();
    const RaycastHit2D hit =
        PhysicsWorld2D::Of(gameObject().scene())
            .BoxCast(origin, motorData->boxCastSize, 0, {0, -1}, 0, Layers::kDefaultRaycastLayers);
    isStuck = hit && !hit.collider->gameObject().CompareTag("Player");
}

void AnimalMotor::OnCollisionExit2D(const Collision2D& /*collision*/) { isStuck = false; }

void AnimalMotor::DoDash(bool dash) {
    // Otherwise the request stays pending: a dash asked for in the air without AllowAirDash starts
    // on the first grounded step.
    if (motorData->CanDash && dash && (motorData->AllowAirDash || IsGrounded)) StartSequence(Dash());
}

Sequence AnimalMotor::Dash() {
    InputDash = false;
    rb->SetVelocity({0, 0});
    collider2d->SetEnabled(false);
    const float gravityScale = rb->gravityScale();
    rb->SetGravityScale(0);
    const float d = FacingRight() ? motorData->DashSpeed : -motorData->DashSpeed;
    rb->AddForce({d, rb->velocity().y + kDashLift}, ForceMode2D::Impulse);
    co_await WaitSeconds(motorData->DashCooldown);
    // A second dash runs its own sequence; whichever ends first brings the collider back.
    collider2d->SetEnabled(true);
    rb->SetGravityScale(gravityScale);
}

void AnimalMotor::DisableMotor() {
    // A motor whose references were missing at Init has nothing to freeze.
    if (rb) {
        rb->SetVelocity({0, 0});
        rb->SetAngularVelocity(0);
    }
    if (collider2d) collider2d->SetEnabled(false);
    if (rb) {
        rb->SetBodyType(RigidbodyType2D::Kinematic);
        rb->SetSimulated(false);
    }
    NormalizedVelocity = 0;
}

void AnimalMotor::Describe(Fields& f) {
    f("rb", rb)("collider2d", collider2d)("graphicsTransform", graphicsTransform);
    f("groundCheckPosition", groundCheckPosition);
    f("InputJump", InputJump, FieldUse::State)("IsGrounded", IsGrounded, FieldUse::State);
    f("NormalizedVelocity", NormalizedVelocity, FieldUse::State)("CurrentVelocity", CurrentVelocity,
                                                                 FieldUse::State);
    if (motorData) f.Property("motorData", *motorData);
    f("InputMove", InputMove, FieldUse::State)("jumpTimer", jumpTimer, FieldUse::State);
    f("isActive", isActive, FieldUse::State)("wasGrounded", wasGrounded, FieldUse::State);
    f("justLanded", justLanded, FieldUse::State)("justJumped", justJumped, FieldUse::State);
    f("InputMoveModifier", InputMoveModifier, FieldUse::State)("InputDash", InputDash, FieldUse::State);
    f("isStuck", isStuck, FieldUse::State);
    f.Property("FacingRight", FacingRight());
}
