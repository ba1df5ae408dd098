#pragma once
// The rider's bow. The controller initialises it with the rider's attack record and gives it the
// aim once per frame: a direction and a pull length, turned into a launch speed (multiplier times
// pull, capped by the weapon's force) and, while the bow is drawn, a dotted preview of the ballistic
// path. Releasing a drawn bow shoots an arrow from the shoot point; every shot costs an arrow and
// starts the weapon's cool-down. Arrows come from a pool of copies of the weapon's projectile
// template made at Init.
#include "combat/ProjectilePool.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/render/LineRenderer.h"

#include <memory>
#include <vector>

class Weapon;
class WeaponsHandler;
struct AnimalAttackData;

class AnimalRangeAttack : public Component, private LinePointSource {
    SUNDOWN_COMPONENT(AnimalRangeAttack)

public:
    ~AnimalRangeAttack() override;

    Transform* shootPoint = nullptr;             // where arrows start, and the preview
    LineRenderer* trajectoryRenderer = nullptr;  // the preview; visible only while drawn
    WeaponsHandler* aimAnimator = nullptr;       // optional: arm, head and props
    bool showTrajectory = false;
    int poolSize = 8;  // arrows made ahead at Init; more are made if ever all are in flight

private:
    Weapon* rangeWeapon = nullptr;
    const AnimalAttackData* data = nullptr;
    mutable std::vector<Vec3> linePositions;
    Vec3 dragDirection;
    float currentForce = 0;
    float forceMultiplier = 0;
    float spaceBtwPoints = 0;
    bool canShoot = true;  // drawn; Init clears it
    int steps = 0;
    bool isInitialized = false;

public:
    Event<Weapon*> OnWeaponUsed;  // once per shot

    void Init(const AnimalAttackData& data);
    void PhysicsLoop(Vec3 direction, float distance, bool facingRight);
    void StartShooting();
    void StopShooting();

    // The ballistic position t seconds after a launch with the current aim.
    Vec2 TimeToPosition(float t) const;
    bool IsDrawn() const { return isInitialized && canShoot; }
    float CurrentForce() const { return currentForce; }
    int Steps() const { return steps; }
    // The preview's points for the aim of the last frame.
    const std::vector<Vec3>& LinePositions() const;
    const ProjectilePool& Pool() const { return pool_; }
    // The arrow the last shot launched (null before the first).
    SceneObject* LastProjectile() const { return lastProjectile_; }

    void Describe(Fields& f) override;

private:
    bool CanShoot();
    void Shoot();
    void RenderTrajectory();
    void WorkOutPreview() const;
    void FillLinePoints(std::vector<Vec3>& points) const override;
    // The preview's points go to `line` from now on (null: to no line).
    void FeedLine(LineRenderer* line);
    // The position t seconds after a launch from `origin` at `launch` (world units a second).
    static Vec2 Ballistic(Vec2 origin, Vec2 launch, Vec2 gravity, float t);
    Vec2 LaunchPoint() const;
    Vec2 LaunchVelocity() const;
    void ShowLine(bool on);
    Sequence CoolDown();

    ProjectilePool pool_;
    SceneObject* lastProjectile_ = nullptr;
    // The preview as the last frame aimed it. Its points are worked out only when something reads
    // them (the line drawn while the bow is drawn, a state dump), not in every frame it is hidden.
    struct Aim {
        Vec2 origin, launch, gravity;
    } aim_;
    mutable bool previewStale_ = false;
    LineRenderer* fedLine_ = nullptr;
    std::weak_ptr<const void> fedLineLifetime_;
    // Each preview point's time and the fall gravity gives it by then, the part of Ballistic that
    // does not depend on the aim: worked out again when gravity or the point count changes.
    struct FallTerm {
        float t = 0;
        Vec2 fall;
    };
    mutable std::vector<FallTerm> fall_;
    mutable Vec2 fallGravity_;
};
