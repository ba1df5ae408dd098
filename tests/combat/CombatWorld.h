#pragma once
// Test world for the weapons: a real physics world on the shipped content's layers (so the arrow
// template's Projectile layer and its collision rules hold), the shipped Arrow template, and weapon
// assets built in the test so each case sets exactly the tuning it checks. Frames are one physics
// step each (0.02 s).
#include "EngineFixture.h"
#include "combat/AnimalMeleeAttack.h"
#include "combat/AnimalRangeAttack.h"
#include "combat/Dummy.h"
#include "combat/ProjectileHandler.h"
#include "combat/Weapon.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "rider/AnimalData.h"

#include <gtest/gtest.h>

#include <filesystem>

class CombatWorld : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    CombatWorld() {
        Log::SetStderr(false);
        if (!library.Open(std::filesystem::path(SUNDOWN_SOURCE_DIR) / "content"))
            ADD_FAILURE() << library.problems().Summary();
        world.engine.Module<SceneManager>().SetContent(&library);
        bow.type = WeaponType::Range;
        bow.ammoType = AmmoType::Arrows;
        bow.weaponName = "Bow";
        bow.projectileTemplate = library.FindTemplate("Arrow");
        bow.shootForce = 10;
        bow.ammoCapacity = 10;
        bow.currentAmmo = 5;
        bow.reloadTime = 0.5f;
        bow.damage = 7.5f;
        bow.trajectorySettings.simulationDuration = 1;
        bow.trajectorySettings.spaceBtwPoints = 0.1f;
        bow.projectileSettings.alignToDirection = true;
        bow.projectileSettings.isSticky = true;
        sword.type = WeaponType::Melee;
        sword.weaponName = "Sword";
        sword.attackLayers = LayerMask::Of(0);
        sword.DamageRadius = 1;
        sword.damage = 7.9f;
        sword.reloadTime = 0.3f;
        sword.attackDelay = 0.1f;
        attack.rangeWeapon = &bow;
        attack.meleeWeapon = &sword;
    }
    ~CombatWorld() override { Log::SetStderr(true); }

    Scene& scene() { return world.scene; }
    void Steps(int n) { world.Frames(n, kStep); }
    void Seconds(float s) { Steps(static_cast<int>(s / kStep + 0.5f)); }

    // A bow on an object at `at`, initialised with the test's weapons.
    AnimalRangeAttack* MakeBow(Vec2 at = {0, 0}) {
        SceneObject* o = scene().CreateObject("Archer");
        o->transform().SetPosition(Vec3(at, 0));
        AnimalRangeAttack* r = o->AddComponent<AnimalRangeAttack>();
        r->showTrajectory = true;
        r->poolSize = 2;
        r->Init(attack);
        return r;
    }
    // Aims (as the controller does each frame) and releases.
    void Shoot(AnimalRangeAttack& r, Vec2 dir, float pull) {
        r.PhysicsLoop(Vec3(dir, 0), pull, true);
        r.StartShooting();
        r.StopShooting();
    }
    // A static or dynamic box at `at`, optionally a trigger and a dummy.
    SceneObject* Box(const char* name, Vec2 at, Vec2 size, bool trigger, bool body = false,
                     bool dummy = false) {
        SceneObject* o = scene().CreateObject(name);
        o->transform().SetPosition(Vec3(at, 0));
        if (body) o->AddComponent<Rigidbody2D>()->SetGravityScale(0);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        if (dummy) o->AddComponent<Dummy>();
        return o;
    }

    ContentLibrary library;  // outlives the engine
    EngineFixture world;
    Weapon bow, sword;
    AnimalAttackData attack;
    LogCapture log;
};
