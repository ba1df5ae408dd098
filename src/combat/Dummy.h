#pragma once
// A training target: counts its health down by whole points of weapon damage and runs its authored
// OnDeath on every hit that leaves it at zero or below.
#include "platform/AuthoredEvent.h"
#include "platform/Component.h"
#include "rider/IDestructible.h"

class Dummy : public Component, public IDestructible {
    SUNDOWN_COMPONENT(Dummy)

public:
    int maxHealth = 20;
    AuthoredEvent OnDeath;

private:
    int health = 0;

public:
    int Health() const { return health; }
    void TakeDamage(float damageAmount, Transform* CollidedObject) override;

    void Start() override;
    void Describe(Fields& f) override;
};
