#pragma once
// The rider's health: an integer from 0 to the full health of its record. It takes damage from
// hazards it touches, from hard impacts with moving bodies and from weapons, blocks further damage
// for a short cool-down after each hit, fires authored threshold events as health drops, reports
// every change through OnDamage, and at death switches the rider's ragdolls on.
#include "platform/AuthoredEvent.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "rider/DamageEvents.h"
#include "rider/IDestructible.h"

#include <vector>

class RagDoll;
class Rigidbody2D;
struct AnimalHealthData;

class AnimalHealth : public Component, public IDestructible {
    SUNDOWN_COMPONENT(AnimalHealth)

public:
    std::vector<RagDoll*> ragDolls;          // switched on at death
    std::vector<DamageEvents> damageEvents;  // health thresholds with authored events
    AuthoredEvent ReviveEvent;               // invoked by Revive

private:
    int currentHealth = 0;
    bool isDead = false;     // health reached 0; cleared only by Revive
    bool canDamage = false;  // damage applies only while set: from Init on, except during a cool-down
    SequenceHandle coolDownRoutine;
    bool isInitialized = false;  // contacts are ignored until Init
    const AnimalHealthData* data = nullptr;
    Rigidbody2D* myBody = nullptr;  // the rider's body, for impact speeds

public:
    // (currentHealth after the change, damage applied, dead flag, what dealt it or null)
    Event<int, int, bool, SceneObject*> OnDamage;

    // `body` may be null: the rider then takes no impact damage (there is no velocity to compare).
    void Init(Rigidbody2D* body, const AnimalHealthData& healthData);
    // Contact damage from a hazard.
    void Hit(SceneObject& collision);
    void TakeDamage(float damageAmount, Transform* CollidedObject) override;
    void AddHealth(int amount);
    void ActivateRagdolls();
    void Revive();

    int CurrentHealth() const { return currentHealth; }
    bool IsDead() const { return isDead; }
    bool CanDamage() const { return canDamage; }

    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
    void OnEnable() override;
    void Describe(Fields& f) override;

private:
    void CheckForImpact(SceneObject& target, Vec2 relativeVelocity);
    void Damage(int damage, SceneObject* hitBy);
    void CheckForDamageEvents();
    Sequence CoolDown();
};
