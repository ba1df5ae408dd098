#pragma once
// The rider's sword. On the controller's command it swings: the weapon cools down from the swing's
// start, and after the weapon's attack delay everything destructible in a circle around
// hitCircleTransform takes the weapon's damage and, when it has a body, a horizontal knockback in
// the rider's facing.
#include "platform/Component.h"
#include "platform/Event.h"

#include <vector>

class Collider2D;
class Weapon;
struct AnimalAttackData;

class AnimalMeleeAttack : public Component {
    SUNDOWN_COMPONENT(AnimalMeleeAttack)

public:
    Transform* hitCircleTransform = nullptr;
    bool isFacingRight = false;  // written by the controller every frame
    // (weapon, complete): false when a swing starts, true when it hits.
    Event<Weapon*, bool> OnWeaponUsed;

private:
    Weapon* meleeWeapon = nullptr;
    bool isInitialized = false;

public:
    void Init(const AnimalAttackData& attackData);
    void Attack();

    void Describe(Fields& f) override;

private:
    Sequence MeleeAttack();
    Sequence CoolDown();
    void Hit();

    std::vector<Collider2D*> hits_;  // reused by every swing
};
