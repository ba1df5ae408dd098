#include "rider/AnimalController.h"

#include "combat/AnimalMeleeAttack.h"
#include "combat/AnimalRangeAttack.h"
#include "combat/ElementSource.h"
#include "combat/Weapon.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"
#include "rider/AnimalAligner.h"
#include "rider/AnimalAnimator.h"
#include "rider/AnimalAudio.h"
#include "rider/AnimalData.h"
#include "rider/AnimalHealth.h"
#include "rider/AnimalMotor.h"
#include "rider/AnimalStamina.h"

#include <algorithm>

SUNDOWN_REGISTER_COMPONENT(AnimalController);

void AnimalController::Awake() {
    elementRelease_ =
        ElementSource::OnElementRelease.Subscribe(this, &AnimalController::ElementSource_OnElementRelease);
}

void AnimalController::Start() { Init(); }

void AnimalController::Init() {
    if (!animalData) {
        Log("Please assign Animal Data", LogLevel::Error);
        return;
    }
    InitMotor();
    // The other modules join the rider with their own work; until then each is reported missing.
    InitAnimator();
    InitAudio();
    InitAligner();
    InitHealth();
    InitStamina();
    InitRangeAttack();
    InitMeleeAttack();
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

void AnimalController::InitAnimator() {
    if (!animalAnimator) {
        Log("Please add Animal Animator component", LogLevel::Info);
        return;
    }
    animalAnimator->Init(animalData->animatorData);
}

void AnimalController::InitAligner() {
    if (!animalAligner) {
        Log("Please add Animal Aligner component", LogLevel::Info);
        return;
    }
    animalAligner->Init(animalData->alignmentData, animalData->motorData.groundLayer);
}

void AnimalController::InitAudio() {
    if (!animalAudio) {
        Log("Please add Animal Audio component", LogLevel::Info);
        return;
    }
    animalAudio->Init(animalData->audioData);
}

void AnimalController::InitHealth() {
    if (!animalHealth) {
        Log("Please add Animal Health component", LogLevel::Info);
        return;
    }
    const AnimalHealthData& healthData = animalData->healthData;
    if (healthData.health <= 0) Log("Animal Data needs a positive full health", LogLevel::Error);
    // A rider without a motor (or whose motor has no body) still gets its health: hazards and
    // weapons hurt it as usual, only impacts go unmeasured for want of a body to compare with.
    AnimalMotor* motor = Motor();
    animalHealth->Init(motor ? motor->rb : nullptr, healthData);
    healthDamage_ = animalHealth->OnDamage.Subscribe(this, &AnimalController::AnimalHealth_OnDamage);
}

void AnimalController::InitStamina() {
    if (!animalStamina) {
        Log("Please add Animal Stamina component", LogLevel::Info);
        return;
    }
    animalStamina->Init(animalData->staminaData);
}

void AnimalController::InitRangeAttack() {
    if (!rangeAttack) {
        Log("Please add range attack component", LogLevel::Info);
        return;
    }
    rangeAttack->Init(animalData->attackData);
    rangeUsed_ = rangeAttack->OnWeaponUsed.Subscribe(this, &AnimalController::RangeAttack_OnWeaponUsed);
}

void AnimalController::InitMeleeAttack() {
    if (!meleeAttack) {
        Log("Please add melee attack component", LogLevel::Info);
        return;
    }
    meleeAttack->Init(animalData->attackData);
    meleeUsed_ = meleeAttack->OnWeaponUsed.Subscribe(this, &AnimalController::MeleeAttack_OnWeaponUsed);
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
    AnimatorUpdates();
    AudioUpdates();
    StaminaUpdates();
    RangeAttackLoop();
    MeleeAttackLoop();
}

void AnimalController::MotorUpdates() {
    if (AnimalMotor* motor = Motor()) motor->InputLoop(InputMove, canRun && InputMoveModifier);
}

void AnimalController::AnimatorUpdates() {
    if (!animalAnimator) return;
    AnimalMotor* motor = Motor();
    animalAnimator->Flip(InputMove);
    if (!motor) return;
    // In the air the dust stops and the blend rests at 0, while the vertical speed picks the air pose.
    if (motor->IsGrounded) {
        animalAnimator->SetVerticalSpeed(0);
        animalAnimator->SetMovingBlend(motor->NormalizedVelocity);
    } else {
        animalAnimator->SetVerticalSpeed(motor->CurrentVelocity.y);
        animalAnimator->SetMovingBlend(0);
    }
}

void AnimalController::AudioUpdates() {
    if (!animalAudio) return;
    AnimalMotor* motor = Motor();
    if (!motor) return;
    if (!motor->IsGrounded) {
        animalAudio->PlayMovementSound(false, false);
        return;
    }
    const float v = motor->NormalizedVelocity;
    animalAudio->PlayMovementSound(v > 0.2f, v > 0.5f);
}

void AnimalController::StaminaUpdates() {
    // Without stamina canRun and canDash stay false: the rider walks and never dashes.
    if (!animalStamina) return;
    animalStamina->StaminaLoop(InputMoveModifier);  // the raw run input, not gated by canRun
    const float stamina = animalStamina->Stamina();
    canDash = stamina > 0.9f;
    canRun = !animalData->staminaData.runUsesStamina || stamina > 0.9f;
}

void AnimalController::RangeAttackLoop() {
    if (!rangeAttack) return;
    AnimalMotor* motor = Motor();
    rangeAttack->PhysicsLoop(Vec3(shootDirection, 0), shootForce, motor && motor->FacingRight());
}

void AnimalController::MeleeAttackLoop() {
    if (!meleeAttack) return;
    AnimalMotor* motor = Motor();
    meleeAttack->isFacingRight = motor && motor->FacingRight();
}

void AnimalController::FixedUpdate() {
    if (!isInitialized) return;
    MotorPhysicsLoop();
    AnimatorPhysicsLoop();
    AlignerPhysicsLoop();
}

void AnimalController::AnimatorPhysicsLoop() {
    if (!animalAnimator) return;
    if (AnimalMotor* motor = Motor()) animalAnimator->SetIsGrounded(motor->IsGrounded);
}

void AnimalController::AlignerPhysicsLoop() {
    if (animalAligner) animalAligner->AlignLoop();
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
    // Paid at the request, whether or not the motor can carry the dash out.
    if (animalStamina)
        animalStamina->SetStamina(
            std::max(0.0f, animalStamina->Stamina() - animalData->staminaData.DashDepletionRate));
    if (AnimalMotor* motor = Motor()) motor->InputDash = true;
    if (animalAnimator) animalAnimator->PlayDashParticles();
    if (animalAudio) {
        animalAudio->PlayMovementSound(false, false);
        animalAudio->PlayDashSound();
    }
}

void AnimalController::MeleeAttack() {
    if (isInitialized && meleeAttack) meleeAttack->Attack();
}

// Drawing and releasing the bow work before Init and after death too.
void AnimalController::StartShooting() {
    if (rangeAttack) rangeAttack->StartShooting();
    // The draw sound plays even when the bow cannot shoot.
    if (animalAudio && animalData && animalData->attackData.rangeWeapon)
        animalAudio->PlaySound(animalData->attackData.rangeWeapon->DrawSound);
}

void AnimalController::StopShooting() {
    if (rangeAttack) rangeAttack->StopShooting();
}

void AnimalController::AddAmmo(AmmoType ammoType, int amount) {
    if (!animalData || !animalData->attackData.rangeWeapon) return;
    Weapon& weapon = *animalData->attackData.rangeWeapon;
    weapon.AddAmmo(ammoType, amount);
    if (ammoType == weapon.ammoType)
        ::Log::Writef(LogLevel::Info, &gameObject(), "{} ammunition {}", weapon.weaponName,
                      weapon.currentAmmo);
}

void AnimalController::RangeAttack_OnWeaponUsed(Weapon* weapon) {
    OnWeaponUsed.Raise(weapon);
    // Until the HUD shows them, the log tells what is left.
    ::Log::Writef(LogLevel::Info, &gameObject(), "{} shot, ammunition {}", weapon->weaponName,
                  weapon->currentAmmo);
    if (weapon->IsReloadable && animalAnimator) animalAnimator->TriggerAnimation("Reload");
    if (animalAudio && animalData->attackData.rangeWeapon)
        animalAudio->PlaySound(animalData->attackData.rangeWeapon->FireSound);
}

void AnimalController::MeleeAttack_OnWeaponUsed(Weapon* weapon, bool complete) {
    OnWeaponUsed.Raise(weapon);
    if (!complete) ::Log::Writef(LogLevel::Info, &gameObject(), "{} swing", weapon->weaponName);
    if (animalAudio && complete && animalData->attackData.meleeWeapon)
        animalAudio->PlaySound(animalData->attackData.meleeWeapon->FireSound);
    if (animalAnimator && !complete) {
        animalAnimator->SetInt("AttackAction", 0);
        animalAnimator->TriggerAnimation("Attack");
    }
}

void AnimalController::ElementSource_OnElementRelease(const std::vector<ElementInfo>& obj) {
    for (const ElementInfo& element : obj) ConsumeElement(element);
}

void AnimalController::ConsumeElement(const ElementInfo& element) {
    switch (element.type) {
        case ElementType::Ammo: AddAmmo(element.ammoType, element.amount); break;
        case ElementType::Stamina:
            if (animalStamina)
                animalStamina->SetStamina(
                    std::min(animalStamina->Stamina() + static_cast<float>(element.amount), 1.0f));
            break;
        case ElementType::Health:
            if (animalHealth) animalHealth->AddHealth(element.amount);
            break;
    }
}

void AnimalController::AnimalMotor_OnJump() {
    if (animalAudio) {
        animalAudio->PlayJumpSound(true);
        animalAudio->PlayMovementSound(false, false);
    }
    if (animalAnimator) animalAnimator->PlayJumpCloud();
}

void AnimalController::AnimalMotor_OnGround() {
    if (animalAudio) animalAudio->PlayJumpSound(false);  // the landing
    if (animalAnimator) animalAnimator->PlayJumpCloud();
}

void AnimalController::AnimalHealth_OnDamage(int currentHealth, int /*damage*/, bool isDead,
                                             SceneObject* hitby) {
    if (isDead) {
        Die("Damaged");
        return;
    }
    ::Log::Writef(LogLevel::Info, &gameObject(), "Health {}", currentHealth);
    OnHealthChange.Raise(NormalizedHealth(static_cast<float>(currentHealth)));
    // Healing and revival come without a source: no injury and no hurt sound then.
    if (animalAnimator && hitby) {
        animalAnimator->PlayInjuredAnimation(IsSceneObjectAtFront(transform(), hitby->transform()));
        if (animalAudio) animalAudio->PlayHurtSound();
    }
}

void AnimalController::Die(std::string_view /*reason*/) {
    isInitialized = false;
    if (AnimalMotor* motor = Motor()) motor->DisableMotor();
    // The pose the animation stops in is the one the ragdolls start from.
    if (animalAnimator) animalAnimator->PlayDeath();
    if (animalHealth) animalHealth->ActivateRagdolls();
    if (animalAudio) animalAudio->DisableSounds();
    OnHealthChange.Raise(0);
    Log("Dead", LogLevel::Info);
}

float AnimalController::NormalizedHealth(float health) const {
    // A full health of 0 is a content error (reported at Init); report the rider as empty rather
    // than hand the HUD a division by zero.
    const int full = animalData->healthData.health;
    return full > 0 ? health / static_cast<float>(full) : 0.0f;
}

float AnimalController::AnimalStamina() const { return animalStamina ? animalStamina->Stamina() : 0; }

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
    f("animalData", animalData)("animalMotor", animalMotor)("animalAnimator", animalAnimator);
    f("animalAudio", animalAudio)("animalAligner", animalAligner);
    f("animalHealth", animalHealth)("animalStamina", animalStamina);
    f("rangeAttack", rangeAttack)("meleeAttack", meleeAttack);
    f("InputMove", InputMove, FieldUse::State)("InputMoveModifier", InputMoveModifier, FieldUse::State);
    f("shootDirection", shootDirection, FieldUse::State)("shootForce", shootForce, FieldUse::State);
    f("isInitialized", isInitialized, FieldUse::State)("canDash", canDash, FieldUse::State);
    f("canRun", canRun, FieldUse::State);
    f.Property("AnimalStamina", AnimalStamina()).Property("Speed", Speed());
}
