#include "rider/AnimalController.h"

#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"
#include "rider/AnimalData.h"
#include "rider/AnimalMotor.h"

SUNDOWN_REGISTER_COMPONENT(AnimalController);

void AnimalController::Start() { Init(); }

void AnimalController::Init() {
    if (!animalData) {
        Log("Please assign Animal Data", LogLevel::Error);
        return;
    }
    InitMotor();
    // The other modules join the rider with their own work; until then each is reported missing.
    if (!animalAnimator) Log("Please add Animal Animator component", LogLevel::Info);
    if (!animalAudio) Log("Please add Animal Audio component", LogLevel::Info);
    if (!animalAligner) Log("Please add Animal Aligner component", LogLevel::Info);
    if (!animalHealth) Log("Please add Animal Health component", LogLevel::Info);
    if (!animalStamina) Log("Please add Animal Stamina component", LogLevel::Info);
    if (!rangeAttack) Log("Please add range attack component", LogLevel::Info);
    if (!meleeAttack) Log("Please add melee attack component", LogLevel::Info);
    OnInit.Raise(this, isInitialized);
}

void AnimalController::InitMotor() {
    if (!animalMotor) {
        Log("Please add Animal Motor component", LogLevel::Error);
        return;
    }
    // The rider runs even when the motor's own reference check fails: the motor then stays inert.
    animalMotor->Init(animalData->motorData);
    motorGround_ = animalMotor->OnGround.Subscribe(this, &AnimalController::AnimalMotor_OnGround);
    motorJump_ = animalMotor->OnJump.Subscribe(this, &AnimalController::AnimalMotor_OnJump);
    motorBound_ = true;
    isInitialized = true;
}

AnimalMotor* AnimalController::Motor() const {
    // The motor's events die with it, so a subscription that has gone dead means the motor component
    // was removed: treat it as missing rather than reach through a dangling pointer.
    if (motorBound_ && !motorJump_.Active()) return nullptr;
    return animalMotor;
}

void AnimalController::InputLoop() {
    if (!isInitialized) return;
    MotorUpdates();
    // Animator, audio, stamina and the attacks take their per-frame turn after the motor once the
    // rider has them. Without stamina, canRun and canDash stay false: the rider walks and never dashes.
}

void AnimalController::MotorUpdates() {
    if (AnimalMotor* motor = Motor()) motor->InputLoop(InputMove, canRun && InputMoveModifier);
}

void AnimalController::FixedUpdate() {
    if (!isInitialized) return;
    MotorPhysicsLoop();
    // The animator's grounded flag and the aligner follow here once the rider has them.
}

void AnimalController::MotorPhysicsLoop() {
    AnimalMotor* motor = Motor();
    if (!motor) {
        Log("Please add Animal Motor component", LogLevel::Error);
        return;
    }
    motor->PhysicsLoop();
}

void AnimalController::Jump() {
    if (!isInitialized) return;
    if (AnimalMotor* motor = Motor()) motor->InputJump = true;
}

void AnimalController::Dash() {
    if (!isInitialized || !canDash) return;
    if (AnimalMotor* motor = Motor()) motor->InputDash = true;
}

// The sword and the bow answer these once the rider carries its attack modules; until then there
// is nothing to strike or draw with.
void AnimalController::MeleeAttack() {}
void AnimalController::StartShooting() {}
void AnimalController::StopShooting() {}

// Jump and landing sounds and the dust cloud hang off these once the rider has audio and animator.
void AnimalController::AnimalMotor_OnJump() {}
void AnimalController::AnimalMotor_OnGround() {}

float AnimalController::AnimalStamina() const { return 0; }  // no stamina module yet

float AnimalController::Speed() const {
    AnimalMotor* motor = Motor();
    return motor ? motor->NormalizedVelocity : 0;
}

bool AnimalController::IsSceneObjectAtFront(const Transform& myTransform, const Transform& targetTransform) {
    return myTransform.position().x < targetTransform.position().x;
}

void AnimalController::Log(std::string_view message, LogLevel level) const {
    ::Log::Write(level, message, &gameObject());
}

void AnimalController::Describe(Fields& f) {
    f("animalData", animalData)("animalMotor", animalMotor);
    f("InputMove", InputMove, FieldUse::State)("InputMoveModifier", InputMoveModifier, FieldUse::State);
    f("shootDirection", shootDirection, FieldUse::State)("shootForce", shootForce, FieldUse::State);
    f("isInitialized", isInitialized, FieldUse::State)("canDash", canDash, FieldUse::State);
    f("canRun", canRun, FieldUse::State);
    f.Property("AnimalStamina", AnimalStamina()).Property("Speed", Speed());
}
