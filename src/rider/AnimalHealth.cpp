#include "rider/AnimalHealth.h"

#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "rider/AnimalData.h"
#include "rider/Damageable.h"
#include "rider/RagDoll.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

int ClampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

void AnimalHealth::Init(Rigidbody2D* body, const AnimalHealthData& healthData) {
    data = &healthData;
    myBody = body;
    currentHealth = data->health;
    StopSequence(coolDownRoutine);
    isDead = false;
    canDamage = true;
    isInitialized = true;
}

void AnimalHealth::OnTriggerEnter2D(Collider2D& other) {
    if (!isInitialized) return;
    Hit(other.gameObject());
}

void AnimalHealth::OnCollisionEnter2D(const Collision2D& collision) {
    if (!isInitialized || !collision.gameObject) return;
    // The impact comes first: when it applies, its cool-down blocks the hazard damage of the same
    // contact.
    if (data->impactDamage) CheckForImpact(*collision.gameObject, collision.relativeVelocity);
    Hit(*collision.gameObject);
}

void AnimalHealth::OnEnable() {
    // Deactivating the rider stops its cool-down before the sequence could lift the block; without
    // this the rider would stay immune for the rest of the level once it is active again.
    if (isInitialized && !canDamage && !coolDownRoutine.IsRunning()) canDamage = true;
}

void AnimalHealth::Hit(SceneObject& collision) {
    if (!data || !data->DamageLayers.Contains(collision.layer())) return;
    Damageable* hazard = collision.GetComponent<Damageable>();
    if (!hazard) return;
    Damage(hazard->DamageAmount(), &collision);
}

void AnimalHealth::CheckForImpact(SceneObject& target, Vec2 relativeVelocity) {
    // Only moving parties hurt: a static collider without a body never deals impact damage. Without a
    // body of its own the rider has no velocity to measure the impact against.
    if (!myBody || !target.GetComponent<Rigidbody2D>()) return;
    const float speed = relativeVelocity.Length();
    Log::Infof("Impact speed {}", speed);
    if (speed > data->impactDamageThreshold)
        Damage(Mathf::TruncateToInt(speed * data->impactDamageThreshold), &target);
}

void AnimalHealth::TakeDamage(float damageAmount, Transform* CollidedObject) {
    Damage(Mathf::TruncateToInt(damageAmount), CollidedObject ? &CollidedObject->gameObject() : nullptr);
}

void AnimalHealth::Damage(int damage, SceneObject* hitBy) {
    if (!canDamage) return;
    currentHealth = ClampToInt(static_cast<std::int64_t>(std::max(currentHealth, 0)) - damage);
    // The thresholds see the raw result, which may be below 0.
    CheckForDamageEvents();
    if (currentHealth <= 0) {
        currentHealth = 0;
        isDead = true;
    }
    OnDamage.Raise(currentHealth, damage, isDead, hitBy);
    if (!coolDownRoutine.IsRunning()) coolDownRoutine = StartSequence(CoolDown());
}

void AnimalHealth::CheckForDamageEvents() {
    for (DamageEvents& entry : damageEvents) {
        if (entry.isTriggered) continue;
        const float fraction = static_cast<float>(currentHealth) / static_cast<float>(data->health);
        Log::Infof("percent {} and minDamage {}", fraction, entry.minDamage);
        if (fraction <= entry.minDamage) {
            Log::Info("damaged");
            entry.DamageEvent.Invoke();
            entry.isTriggered = true;
        }
    }
}

Sequence AnimalHealth::CoolDown() {
    canDamage = false;
    co_await WaitSeconds(static_cast<float>(data->cooldownTime));
    coolDownRoutine = {};
    canDamage = true;
}

void AnimalHealth::AddHealth(int amount) {
    if (!data) return;
    currentHealth =
        ClampToInt(std::min<std::int64_t>(static_cast<std::int64_t>(currentHealth) + amount, data->health));
    OnDamage.Raise(currentHealth, 0, isDead, nullptr);
}

void AnimalHealth::Revive() {
    if (!data) return;
    canDamage = true;
    isDead = false;
    currentHealth = data->health;
    OnDamage.Raise(data->health, 0, false, nullptr);
    ReviveEvent.Invoke();
}

void AnimalHealth::ActivateRagdolls() {
    for (RagDoll* ragDoll : ragDolls)
        if (ragDoll) ragDoll->UpdatePhysics(true);
}

void AnimalHealth::Describe(Fields& f) {
    f("ragDolls", ragDolls)("damageEvents", damageEvents)("ReviveEvent", ReviveEvent);
    f("currentHealth", currentHealth, FieldUse::State);
    f("isDead", isDead, FieldUse::State);
    f("canDamage", canDamage, FieldUse::State);
    f("isInitialized", isInitialized, FieldUse::State);
    f.Property("coolingDown", coolDownRoutine.IsRunning());
    f.Operation("Revive", [this] { Revive(); });
    f.Operation("ActivateRagdolls", [this] { ActivateRagdolls(); });
    f.Operation<int>("AddHealth", [this](int amount) { AddHealth(amount); });
}

SUNDOWN_REGISTER_COMPONENT(AnimalHealth);
