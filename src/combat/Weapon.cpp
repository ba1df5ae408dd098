/*
 * Keeps a weapon asset's ammunition within its capacity and hands its tuning, props and sounds to
 * the platform by field name.
 */
#include "combat/Weapon.h"

#include "platform/TypeRegistry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

void Weapon::AddAmmo(AmmoType ammo, int amount) {
    if (ammo != ammoType) return;
    // Summed wide so that a huge pickup cannot wrap the count round to a negative one.
    const std::int64_t sum = static_cast<std::int64_t>(currentAmmo) + amount;
    // The capacity may be fractional: at 7.5 a sum of 7 is kept, while 8 is over and becomes 7.
    if (static_cast<float>(sum) > ammoCapacity) {
        currentAmmo = Mathf::TruncateToInt(ammoCapacity);
    } else {
        // Guards the narrowing to int, which matters when the capacity itself lies beyond the int
        // range.
        currentAmmo = static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
    }
    // Raised for each call with the matching type, even when a full weapon's count did not change.
    OnAmmoChanged.Raise(ammo, currentAmmo);
}

void Weapon::ResetWeapon() { currentAmmo = Mathf::TruncateToInt(ammoCapacity); }

void Weapon::Describe(Fields& f) {
    f("ammoType", ammoType)("type", type)("attackLayers", attackLayers)("weaponName", weaponName);
    f("icon", icon)("projectileTemplate", projectileTemplate)("handProp", handProp)("backProp", backProp);
    f("IsHandPropPersistent", IsHandPropPersistent)("IsReady", IsReady)("IsReloadable", IsReloadable);
    f("SingleHanded", SingleHanded)("DamageRadius", DamageRadius)("KnockbackForce", KnockbackForce);
    f("reloadTime", reloadTime)("shootForce", shootForce)("attackDelay", attackDelay);
    f("ammoCapacity", ammoCapacity)("damage", damage)("currentAmmo", currentAmmo);
    f("DrawSound", DrawSound)("FireSound", FireSound)("EquipSound", EquipSound);
    f("trajectorySettings", trajectorySettings)("projectileSettings", projectileSettings);
}

SUNDOWN_REGISTER_ASSET(Weapon);
