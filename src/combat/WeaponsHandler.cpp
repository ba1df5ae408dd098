/*
 * Replaces the props under the rider's mount points and poses the aiming arm and head once per
 * AnimationLoop call. Init equips from the attack data, and EquipWeapon keeps the hand props so
 * that aiming can show the bow. StartAiming and StopAiming flip the flag that AnimationLoop
 * branches on: aiming follows the drag at once with the arm and gradually with the head, otherwise
 * both ease back to rest.
 */
#include "combat/WeaponsHandler.h"

#include "combat/Weapon.h"
#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "platform/content/SceneManager.h"
#include "rider/AnimalData.h"

#include <cmath>

SUNDOWN_REGISTER_COMPONENT(WeaponsHandler);

void WeaponsHandler::Init(const AnimalAttackData& animalAttackData) {
    data = &animalAttackData;
    if (data->rangeWeapon) EquipWeapon(*data->rangeWeapon);
    if (data->meleeWeapon) EquipWeapon(*data->meleeWeapon);
}

void WeaponsHandler::EquipWeapon(const Weapon& weapon) {
    if (weapon.type == WeaponType::Range) {
        rangeWeaponProp = CheckAndInstantiate(weapon.handProp, rangeHandPosition);
        CheckAndInstantiate(weapon.backProp, backPropPosition);
        // A bow that is not persistent stays hidden until StartAiming activates it; StopAiming
        // leaves it as it is.
        if (!weapon.IsHandPropPersistent && rangeWeaponProp) rangeWeaponProp->SetActive(false);
        return;
    }
    meleeWeaponProp = CheckAndInstantiate(weapon.handProp, meleeHandPosition);
}

SceneObject* WeaponsHandler::CheckAndInstantiate(const ObjectTemplate* prop, Transform* pos) {
    if (!prop || !pos) return nullptr;
    // The old prop goes before the new one is made, so without a scene manager the mount ends up
    // with neither and null is returned.
    if (Transform* first = pos->GetChild(0)) gameObject().scene().engine().Destroy(&first->gameObject());
    SceneManager* scenes = SceneManager::Current();
    return scenes ? scenes->Instantiate(prop, pos) : nullptr;
}

void WeaponsHandler::StartAiming() {
    isAiming = true;
    if (fakeArm) fakeArm->SetActive(true);
    if (backArm) backArm->SetActive(false);
    if (rangeWeaponProp) rangeWeaponProp->SetActive(true);
}

void WeaponsHandler::StopAiming() {
    isAiming = false;
    if (fakeArm) fakeArm->SetActive(false);
    if (backArm) backArm->SetActive(true);
}

void WeaponsHandler::AnimationLoop(Vec2 dragDirection, bool facingRight) {
    if (isAiming) {
        TiltHead(dragDirection, facingRight);
        // Facing left, the arm's axis is pointed against the drag, the same mirroring that
        // TiltHead applies to its angle.
        if (handTransform) handAim_.Point(*handTransform, facingRight ? dragDirection : -dragDirection);
        return;
    }
    LevelHead();
    AnimateHand(facingRight);
}

void WeaponsHandler::TiltHead(Vec2 dragDirection, bool facingRight) {
    if (!headTransform) return;
    const float s = facingRight ? 1.0f : -1.0f;
    // Facing right, a drag of (0, 1) gives 90 and is held at 55. Facing left, a drag of (-1, 1) is
    // mirrored to (1, -1), gives -45, and the sign change below makes it 45.
    float target = Mathf::Clamp(std::atan2(s * dragDirection.y, s * dragDirection.x) * kRad2Deg,
                                -kMaxHeadTilt, kMaxHeadTilt);
    if (!facingRight) target = -target;
    const float current = headTransform->localRotation();
    // The short way round: a head at 350 reaching for 10 turns through 0, not through 180.
    const float step = Mathf::DeltaAngle(current, target) * Mathf::Clamp01(5 * Time::deltaTime());
    headTransform->SetLocalRotation(current + step);
}

void WeaponsHandler::LevelHead() {
    if (!headTransform) return;
    float z = headTransform->localRotation();
    // Reads an upward-wrapped angle as a negative one, so 350 becomes -10 and levels through 0.
    // The lowest tilt, -55, reads as 305 and is still caught.
    if (z > 300) z -= 360;
    headTransform->SetLocalRotation(Mathf::Lerp(z, 0.0f, 5 * Time::deltaTime()));
}

void WeaponsHandler::AnimateHand(bool scaleFactor) {
    if (!handTransform || !idleHandPosition) return;
    const Vec3 delta = idleHandPosition->position() - handTransform->position();
    Vec2 target = delta.Length() > 0.00001f ? delta.xy().Normalized() : Vec2{};
    if (!scaleFactor) target = -target;
    // A zero target leaves the arm as it is: the blend only shortens it, never turns it.
    if (target.SqrLength() == 0) return;
    // The share of the remaining angle covered this frame: a thirtieth at 60 frames a second, and
    // never more than all of it.
    const float t = std::min(1.0f, 2 * Time::deltaTime());
    const Vec2 right = handTransform->right();
    Relax& r = relax_;
    // The trigonometry is redone only when an input differs in its bits, so a reused result is
    // exactly what a fresh computation would give.
    if (!r.known || !Mathf::SameBits(right, r.from) || !Mathf::SameBits(target, r.target) ||
        !Mathf::SameBits(t, r.t)) {
        const float from = std::atan2(right.y, right.x) * kRad2Deg;
        const float to = std::atan2(target.y, target.x) * kRad2Deg;
        const float angle = (from + Mathf::DeltaAngle(from, to) * t) * kDeg2Rad;
        r = {true, right, target, t, {std::cos(angle), std::sin(angle)}};
    }
    handAim_.Point(*handTransform, r.right);
}

void WeaponsHandler::Describe(Fields& f) {
    f("handTransform", handTransform)("headTransform", headTransform)("idleHandPosition", idleHandPosition);
    f("backPropPosition", backPropPosition)("rangeHandPosition", rangeHandPosition);
    f("meleeHandPosition", meleeHandPosition)("fakeArm", fakeArm)("backArm", backArm);
    f("rangeWeaponProp", rangeWeaponProp, FieldUse::State)("meleeWeaponProp", meleeWeaponProp,
                                                           FieldUse::State);
    f("isAiming", isAiming, FieldUse::State);
}
