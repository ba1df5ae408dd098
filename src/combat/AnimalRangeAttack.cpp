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

// More preview points than any screen shows apart: a spacing authored far too fine is cut here
// rather than taking gigabytes (and every frame's time) for one dotted arc.
constexpr int kMaxPreviewPoints = 1000;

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
    LinePositions();  // a preview not yet read keeps the points of the tuning it was aimed with
    const auto& trajectory = rangeWeapon->trajectorySettings;
    steps = StepCount(trajectory.simulationDuration, trajectory.spaceBtwPoints);
    if (steps > kMaxPreviewPoints) {
        Log::Writef(
            LogLevel::Error, &gameObject(),
            "{}: simulationDuration / spaceBtwPoints asks for {} preview points; drawing the first {}",
            rangeWeapon->weaponName, steps, kMaxPreviewPoints);
        steps = kMaxPreviewPoints;
    }
    forceMultiplier = trajectory.forceMultiplier;
    spaceBtwPoints = trajectory.spaceBtwPoints;
    fall_.clear();  // worked out afresh for this weapon's spacing
    isInitialized = true;
    if (aimAnimator) aimAnimator->Init(attackData);
    // Grown once here, so redrawing the preview every frame never allocates.
    if (showTrajectory) {
        linePositions.reserve(static_cast<std::size_t>(steps));
        fall_.reserve(static_cast<std::size_t>(steps));
    }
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
    // A line left keeps the preview of the aim before this one.
    if (trajectoryRenderer != fedLine_) FeedLine(trajectoryRenderer);
    aim_ = {LaunchPoint(), LaunchVelocity(), Physics2D::gravity()};
    previewStale_ = true;
    if (fedLine_ && !fedLineLifetime_.expired()) fedLine_->PointsChanged();
}

const std::vector<Vec3>& AnimalRangeAttack::LinePositions() const {
    if (previewStale_) WorkOutPreview();
    return linePositions;
}

void AnimalRangeAttack::WorkOutPreview() const {
    previewStale_ = false;
    const auto count = static_cast<std::size_t>(steps);
    if (fall_.size() != count || !Mathf::SameBits(aim_.gravity, fallGravity_)) {
        fall_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const float t = spaceBtwPoints * static_cast<float>(i);
            fall_[i] = {t, aim_.gravity * (0.5f * t * t)};
        }
        fallGravity_ = aim_.gravity;
    }
    // Ballistic's sums in Ballistic's order, so each point has the same bits.
    linePositions.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        linePositions[i] = Vec3(aim_.origin + aim_.launch * fall_[i].t + fall_[i].fall, 0);
}

void AnimalRangeAttack::FillLinePoints(std::vector<Vec3>& points) const {
    const std::vector<Vec3>& mine = LinePositions();
    points.assign(mine.begin(), mine.end());
}

void AnimalRangeAttack::FeedLine(LineRenderer* line) {
    // The line left keeps the points it was last given (a line already gone is left alone).
    if (fedLine_ && !fedLineLifetime_.expired()) fedLine_->SetPointSource(nullptr);
    fedLine_ = line;
    fedLineLifetime_ = line ? line->Lifetime() : std::weak_ptr<const void>{};
    if (line) line->SetPointSource(this);
}

AnimalRangeAttack::~AnimalRangeAttack() { FeedLine(nullptr); }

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
