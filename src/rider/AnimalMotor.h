#pragma once
// Moves the rider by steering its 2D rigid body: on the ground a horizontal force pulls the speed
// towards a target, in the air only the gravity scale is shaped; jumps and dashes are impulses.
// Jump and dash requests are flags that stay set until the motor carries them out. The controller
// initialises it, feeds it input once per frame and runs its physics once per step.
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "rider/AnimalData.h"

class Rigidbody2D;
class Collider2D;
class Transform;

class AnimalMotor : public Component {
    SUNDOWN_COMPONENT(AnimalMotor)

public:
    Rigidbody2D* rb = nullptr;               // the rider's body (the health module measures impacts with it)
    Collider2D* collider2d = nullptr;        // the body collider: off while dashing and after death
    Transform* graphicsTransform = nullptr;  // the sign of its local x scale is the facing
    Transform* groundCheckPosition = nullptr;  // origin of the ground check and the stuck test (the feet)
    bool InputJump = false;                    // pending jump; cleared only when a jump is made
    bool IsGrounded = false;                   // result of the last ground check
    float NormalizedVelocity = 0;              // |vx| / RunSpeedMax as of the previous physics step
    Vec2 CurrentVelocity;                      // the body's velocity, read in the last physics step
    const AnimalMotorData* motorData = nullptr;
    Vec2 InputMove;  // last movement input; only x is used
    Event<> OnJump;
    Event<> OnGround;

private:
    float jumpTimer = 0;    // seconds since the last jump, counted up to JumpCooldown
    bool isActive = false;  // a successful Init; both loops do nothing without it
    bool wasGrounded = false;
    bool justLanded = false;  // a landing waiting to be announced
    bool justJumped = false;  // a jump waiting to be announced

public:
    bool InputMoveModifier = false;  // run input, already gated by the controller
    bool InputDash = false;          // pending dash; cleared when a dash starts

private:
    bool isStuck = false;  // wedged against a non-rider object at the feet

public:
    bool FacingRight() const;

    void Init(const AnimalMotorData& data);
    void InputLoop(Vec2 inputMove, bool inputMoveModifier);
    void PhysicsLoop();
    void Jump() { InputJump = true; }
    void DashInput() { InputDash = true; }
    void DisableMotor();

    void OnCollisionStay2D(const Collision2D& collision) override;
    void OnCollisionExit2D(const Collision2D& collision) override;
    void Describe(Fields& f) override;

private:
    bool CheckForComponents();
    void CayoteTime();
    bool CheckForGround();
    void Move(float horizontalInput, bool dash, bool inputRunning, bool inputJump);
    void ModifyGravity();
    void DoDash(bool dash);
    void Jump(bool inputJump);
    Sequence Dash();
};
