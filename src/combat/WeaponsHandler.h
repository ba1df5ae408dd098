#pragma once
// Mounts the rider's weapon props (the bow on the back and in the aiming hand, the sword in the
// other hand) and, while the bow is drawn, turns the aiming arm and tilts the head towards the aim.
// It has no frame update of its own: the ranged attack drives it.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Transform.h"

class ObjectTemplate;
class Weapon;
struct AnimalAttackData;

class WeaponsHandler : public Component {
    SUNDOWN_COMPONENT(WeaponsHandler)

public:
    static constexpr float kMaxHeadTilt = 55;  // degrees either way

    Transform* handTransform = nullptr;  // the aiming arm; its local x axis turns towards the aim
    Transform* headTransform = nullptr;
    Transform* idleHandPosition = nullptr;  // where the relaxed arm points
    Transform* backPropPosition = nullptr;
    Transform* rangeHandPosition = nullptr;
    Transform* meleeHandPosition = nullptr;
    SceneObject* fakeArm = nullptr;  // shown only while aiming
    SceneObject* backArm = nullptr;  // shown when not aiming

private:
    SceneObject* rangeWeaponProp = nullptr;
    SceneObject* meleeWeaponProp = nullptr;
    bool isAiming = false;
    const AnimalAttackData* data = nullptr;
    AxisAim handAim_{AxisAim::Axis::Right};
    // The relaxing arm's last reading (its right axis, the idle direction, the blend) and the right
    // axis it gave: an arm at rest reads the same frame after frame.
    struct Relax {
        bool known = false;
        Vec2 from, target;
        float t = 0;
        Vec2 right;
    } relax_;

public:
    void Init(const AnimalAttackData& animalAttackData);
    void EquipWeapon(const Weapon& weapon);
    void StartAiming();
    void StopAiming();
    void AnimationLoop(Vec2 dragDirection, bool facingRight);
    // Relaxes the arm towards idleHandPosition (scaleFactor: facing right).
    void AnimateHand(bool scaleFactor);

    bool IsAiming() const { return isAiming; }
    SceneObject* RangeWeaponProp() const { return rangeWeaponProp; }
    SceneObject* MeleeWeaponProp() const { return meleeWeaponProp; }

    void Describe(Fields& f) override;

private:
    // A copy of `prop` as the only child of `pos` (the old first child goes); null for no template.
    SceneObject* CheckAndInstantiate(const ObjectTemplate* prop, Transform* pos);
    void TiltHead(Vec2 dragDirection, bool facingRight);
    void LevelHead();
};
