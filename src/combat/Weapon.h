#pragma once
// A weapon as a shared data asset (the bow, the sword): its tuning, the props shown on the rider and
// the projectile it fires, its sounds, and two pieces of run-time state, the ammunition left and the
// ready flag. Every user of one asset sees the same state, and a scene change keeps it, since assets
// are loaded once per process.
#include "combat/ProjectileSettings.h"
#include "combat/TrajectorySettings.h"
#include "combat/WeaponType.h"
#include "platform/DataAsset.h"
#include "platform/Event.h"
#include "rider/AudioDetail.h"

#include <string>

class ObjectTemplate;

class Weapon : public DataAsset {
    SUNDOWN_ASSET(Weapon)

    AmmoType ammoType = AmmoType::None;
    WeaponType type = WeaponType::Melee;
    LayerMask attackLayers;  // melee: layers the hit circle looks in
    std::string weaponName;
    std::string icon;                                    // sprite name; carried for the HUD
    const ObjectTemplate* projectileTemplate = nullptr;  // ranged: copied for each shot
    const ObjectTemplate* handProp = nullptr;            // as held
    const ObjectTemplate* backProp = nullptr;            // ranged: as carried on the back
    bool IsHandPropPersistent = true;  // ranged: false shows the hand prop only while aiming
    bool IsReady = false;              // run-time: may be used now (false during a cool-down)
    bool IsReloadable = false;         // ranged: each shot fires the rider's "Reload" trigger
    bool SingleHanded = false;         // carried with the asset
    float DamageRadius = 0;            // melee: radius of the hit circle, world units
    float KnockbackForce = 0;          // impulse on a body that is hit; negative: none from projectiles
    float reloadTime = 0;              // seconds of cool-down after each use
    float shootForce = 0;              // ranged: upper bound of the launch speed
    float attackDelay = 0;             // melee: seconds from the swing's start to its hit
    float ammoCapacity = 0;            // upper bound of currentAmmo
    float damage = 0;                  // per hit
    int currentAmmo = 0;               // run-time: ammunition left; the authored value is the start
    AudioDetail DrawSound;
    AudioDetail FireSound;
    AudioDetail EquipSound;  // carried with the asset
    TrajectorySettings trajectorySettings;
    ProjectileSettings projectileSettings;

    // (ammunition type, currentAmmo after the change); raised by AddAmmo only, not by shots.
    Event<AmmoType, int> OnAmmoChanged;

    // Adds ammunition of one type, capped at the capacity; another type changes nothing.
    void AddAmmo(AmmoType ammoType, int amount);
    // Back to a full load (the capacity, truncated).
    void ResetWeapon();

    void Describe(Fields& f) override;
};
