#include "combat/AnimalRangeAttack.h"

#include "combat/ProjectileHandler.h"
#include "combat/Weapon.h"
#include "combat/WeaponsHandler.h"
#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/LineRenderer.h"
#include "rider/AnimalData.h"

#include <climits>
#include <cmath>

SUNDOWN_REGISTER_COMPONENT(AnimalRangeAttack);

namespace {

// The preview's point count: a quotient that is not finite, or not positive, gives no points.
int StepCount(float duration, float spacing) {
    const float q = duration / spacing;
    if (!std::isfinite(q) || q <= 0) return 0;
    return q >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(q);
}

}  // namespace

void AnimalRangeAttack::Init(const AnimalAttackData& attackData) {
    data = &attackData;
    if (!attackData.rangeWeapon) {
        Log::Error("Please assign range weapon", &gameObject());
        return;
    }
    rangeWeapon = attackData.rangeWeapon;
    rangeWeapon->IsReady = true;
    canShoot = false;
    const auto& trajectory = rangeWeapon->trajectorySettings;
    steps = StepCount(trajectory.simulationDuration, trajectory.spaceBtwPoints);
    forceMultiplier = trajectory.forceMultiplier;
    spaceBtwPoints = trajectory.spaceBtwPoints;
    isInitialized = true;
    if (aimAnimator) aimAnimator->Init(attackData);
    // Grown once here, so redrawing the preview every frame never allocates.
    if (showTrajectory) linePositions.reserve(static_cast<std::size_t>(steps));
    ShowLine(false);
    pool_.Warm(rangeWeapon->projectileTemplate, poolSize);
}

void AnimalRangeAttack::PhysicsLoop(Vec3 direction, float distance, bool facingRight) {
    if (!isInitialized) return;
    // The arm follows the aim one call behind the preview.
    if (aimAnimator) aimAnimator->AnimationLoop(dragDirection.xy(), facingRight);
    dragDirection = direction;
    currentForce = std::min(forceMultiplier * distance, rangeWeapon->shootForce);
    RenderTrajectory();
}

void AnimalRangeAttack::RenderTrajectory() {
    if (!showTrajectory) return;
    linePositions.clear();
    const Vec2 origin = LaunchPoint(), launch = LaunchVelocity(), gravity = Physics2D::gravity();
    for (int i = 0; i < steps; ++i)
        linePositions.push_back(Vec3(Ballistic(origin, launch, gravity, spaceBtwPoints * i), 0));
    if (!trajectoryRenderer) return;
    trajectoryRenderer->SetPositionCount(static_cast<int>(linePositions.size()));
    trajectoryRenderer->SetPositions(linePositions);
}

Vec2 AnimalRangeAttack::TimeToPosition(float t) const {
    return Ballistic(LaunchPoint(), LaunchVelocity(), Physics2D::gravity(), t);
}

Vec2 AnimalRangeAttack::LaunchPoint() const {
    return shootPoint ? shootPoint->position().xy() : transform().position().xy();
}

Vec2 AnimalRangeAttack::LaunchVelocity() const { return dragDirection.xy() * currentForce; }

Vec2 AnimalRangeAttack::Ballistic(Vec2 origin, Vec2 launch, Vec2 gravity, float t) {
    return origin + launch * t + gravity * (0.5f * t * t);
}

bool AnimalRangeAttack::CanShoot() {
    if (!rangeWeapon) return false;
    if (rangeWeapon->currentAmmo == 0) {
        Log::Info("No Ammo");
        return false;
    }
    if (!rangeWeapon->IsReady) {
        Log::Info("Not ready");
        return false;
    }
    return true;
}

void AnimalRangeAttack::StartShooting() {
    if (!CanShoot()) return;
    if (showTrajectory) ShowLine(true);
    canShoot = true;
    if (aimAnimator) aimAnimator->StartAiming();
}

void AnimalRangeAttack::StopShooting() {
    if (!CanShoot()) return;
    if (aimAnimator) aimAnimator->StopAiming();
    ShowLine(false);
    if (canShoot) {
        Shoot();
        canShoot = false;
    }
}

void AnimalRangeAttack::Shoot() {
    if (!CanShoot()) return;
    // A negative count stands for an endless supply: it neither drops nor blocks.
    if (rangeWeapon->currentAmmo >= 1) --rangeWeapon->currentAmmo;
    StartSequence(CoolDown());
    OnWeaponUsed.Raise(rangeWeapon);
    const Vec3 at = shootPoint ? shootPoint->position() : transform().position();
    SceneObject* copy = pool_.Take(at);
    if (!copy) return;
    lastProjectile_ = copy;
    // A template without a projectile component is placed but not launched.
    if (ProjectileHandler* projectile = copy->GetComponent<ProjectileHandler>())
        projectile->Init(dragDirection.xy(), currentForce, rangeWeapon);
}

Sequence AnimalRangeAttack::CoolDown() {
    Weapon* weapon = rangeWeapon;
    weapon->IsReady = false;
    co_await WaitSeconds(weapon->reloadTime);
    weapon->IsReady = true;
}

void AnimalRangeAttack::ShowLine(bool on) {
    if (trajectoryRenderer) trajectoryRenderer->SetEnabled(on);
}

void AnimalRangeAttack::Describe(Fields& f) {
    f("shootPoint", shootPoint)("trajectoryRenderer", trajectoryRenderer)("aimAnimator", aimAnimator);
    f("showTrajectory", showTrajectory)("poolSize", poolSize);
    f("rangeWeapon", rangeWeapon, FieldUse::State);
    f("dragDirection", dragDirection, FieldUse::State)("currentForce", currentForce, FieldUse::State);
    f("canShoot", canShoot, FieldUse::State)("steps", steps, FieldUse::State);
    f("isInitialized", isInitialized, FieldUse::State);
    f.Property("arrowsInFlight", static_cast<int>(pool_.InUse()));
}
