#include "rider/AnimalAligner.h"

#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/Physics2D.h"
#include "rider/AnimalData.h"

SUNDOWN_REGISTER_COMPONENT(AnimalAligner);

void AnimalAligner::Init(const AnimalAlignmentData& data, LayerMask ground) {
    alignmentCheckDistance = data.alignmentCheckDistance;
    rotationSpeed = data.rotationSpeed;
    groundLayer = ground;
    isInitialized = true;
}

void AnimalAligner::AlignLoop() {
    // Both transforms are content; without them there is nothing to measure or tilt.
    if (!isInitialized || !target || !alignCheckPosition) return;
    const RaycastHit2D hit =
        Physics2D::Raycast(alignCheckPosition->position().xy(), {0, -1}, alignmentCheckDistance, groundLayer);
    const Vec2 n = hit ? hit.normal : Vec2{};
    const Vec2 u = target->up();
    const float t = Mathf::Clamp01(rotationSpeed * Time::fixedDeltaTime());
    // A zero vector (nothing hit with t at 1) leaves the rotation as it is. Settled on a slope the
    // up comes out the same step after step.
    aim_.Point(*target, {u.x + (n.x - u.x) * t, u.y + (n.y - u.y) * t});
}

void AnimalAligner::Describe(Fields& f) {
    f("target", target)("alignCheckPosition", alignCheckPosition);
    f("groundLayer", groundLayer, FieldUse::State)("alignmentCheckDistance", alignmentCheckDistance,
                                                   FieldUse::State);
    f("rotationSpeed", rotationSpeed, FieldUse::State)("isInitialized", isInitialized, FieldUse::State);
}
