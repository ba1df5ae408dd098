/*
 * Runs a sword swing as two timed sequences that share the weapon's IsReady flag. Init supplies
 * the weapon, and Attack starts a swing only while that flag is set. MeleeAttack then waits out
 * the attack delay before Hit applies damage and knockback, while CoolDown runs beside it and sets
 * the flag again.
 */
#include "combat/AnimalMeleeAttack.h"

#include "combat/Weapon.h"
#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "rider/AnimalData.h"
#include "rider/IDestructible.h"

SUNDOWN_REGISTER_COMPONENT(AnimalMeleeAttack);

void AnimalMeleeAttack::Init(const AnimalAttackData& attackData) {
    if (!attackData.meleeWeapon) {
        Log::Info("No Melee Weapon");
        // Returns before any field changes, so a weapon from an earlier Init stays in use.
        return;
    }
    meleeWeapon = attackData.meleeWeapon;
    meleeWeapon->IsReady = true;
    isInitialized = true;
}

void AnimalMeleeAttack::Attack() {
    if (!isInitialized) return;
    if (!meleeWeapon) {
        Log::Info("No Melee Weapon");
    } else if (meleeWeapon->IsReady) {
        StartSequence(MeleeAttack());
    } else {
        Log::Info("Not ready");
    }
}

Sequence AnimalMeleeAttack::MeleeAttack() {
    Weapon* weapon = meleeWeapon;
    // Cleared before any wait, so a second Attack during the swing is refused.
    weapon->IsReady = false;
    // Started before the delay, so the two times overlap: with attackDelay 0.3 and reloadTime 1,
    // the hit lands at 0.3 s and the weapon is ready at 1 s, not 1.3 s.
    StartSequence(CoolDown());
    OnWeaponUsed.Raise(weapon, false);
    co_await WaitSeconds(weapon->attackDelay);
    OnWeaponUsed.Raise(weapon, true);
    Hit();
}

void AnimalMeleeAttack::Hit() {
    if (!hitCircleTransform) {
        Log::Error("AnimalMeleeAttack: assign hitCircleTransform, the centre of the sword's reach.",
                   &gameObject());
        return;
    }
    Physics2D::OverlapCircle(hitCircleTransform->position().xy(), meleeWeapon->DamageRadius,
                             meleeWeapon->attackLayers, hits_);
    for (Collider2D* collider : hits_) {
        SceneObject& target = collider->gameObject();
        Log::Info(target.name, &gameObject());
        IDestructible* destructible = target.GetComponent<IDestructible>();
        // Objects that can't take damage are skipped before the knockback too, even when they have
        // a body.
        if (!destructible) continue;
        destructible->TakeDamage(meleeWeapon->damage, nullptr);
        // The sign carries the facing: a KnockbackForce of 5 pushes by +5 in x facing right and by
        // -5 facing left.
        if (Rigidbody2D* body = target.GetComponent<Rigidbody2D>())
            body->AddForce({isFacingRight ? meleeWeapon->KnockbackForce : -meleeWeapon->KnockbackForce, 0},
                           ForceMode2D::Impulse);
    }
}

Sequence AnimalMeleeAttack::CoolDown() {
    // Held locally across the wait, so the weapon that was swung becomes ready again even if Init
    // has since put another in meleeWeapon.
    Weapon* weapon = meleeWeapon;
    weapon->IsReady = false;
    co_await WaitSeconds(weapon->reloadTime);
    weapon->IsReady = true;
}

void AnimalMeleeAttack::Describe(Fields& f) {
    f("hitCircleTransform", hitCircleTransform);
    f("isFacingRight", isFacingRight, FieldUse::State);
    f("meleeWeapon", meleeWeapon, FieldUse::State);
    f("isInitialized", isInitialized, FieldUse::State);
}
