/*
 * Start records the resting position and draws the random settings once; from then on Update
 * places the object from game time alone. PositionAt adds nothing up between frames, so the path
 * cannot drift, but anything else that moves the object in the chosen space is overwritten.
 */
#include "world/FloatingSprite.h"

#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"

SUNDOWN_REGISTER_COMPONENT(FloatingSprite);

void FloatingSprite::Describe(Fields& f) {
    f("randomizeMovementType", randomizeMovementType)("movementType", movementType);
    f("randomizeMovementSettings", randomizeMovementSettings);
    f("distance", distance)("speed", speed)("circleRadius", circleRadius);
    f("minDistance", minDistance)("maxDistance", maxDistance)("minSpeed", minSpeed)("maxSpeed", maxSpeed);
    f("minCircleRadius", minCircleRadius)("maxCircleRadius", maxCircleRadius);
    f("randomizeAnimationOffset", randomizeAnimationOffset)("useLocalPosition", useLocalPosition);
    f("startPosition", startPosition, FieldUse::State)("randomTimeOffset", randomTimeOffset, FieldUse::State);
}

void FloatingSprite::Start() {
    // Must be read in the same space that Update writes. In local space the path travels with the
    // parent; in world space it stays put.
    startPosition = useLocalPosition ? transform().localPosition() : transform().position();
    ApplyRandomSettings();
}

// Replaces the configured values of whichever groups are set to random, so those serve only when
// their flag is off.
void FloatingSprite::ApplyRandomSettings() {
    if (randomizeMovementType) movementType = static_cast<MovementType>(Random::Range(0, 4));
    if (randomizeMovementSettings) {
        distance = Random::Range(minDistance, maxDistance);
        speed = Random::Range(minSpeed, maxSpeed);
        circleRadius = Random::Range(minCircleRadius, maxCircleRadius);
    }
    randomTimeOffset = randomizeAnimationOffset ? Random::Range(0.0f, 100.0f) : 0.0f;
}

Vec3 FloatingSprite::PositionAt(float t) const {
    // The offset is added before scaling, so it is in seconds: an offset of 3 at speed 2 shifts
    // the phase by 6 radians.
    const float a = (t + randomTimeOffset) * speed;
    Vec3 p = startPosition;
    switch (movementType) {
        case MovementType::UpDown: p.y += std::sin(a) * distance; break;
        case MovementType::DownUp: p.y -= std::sin(a) * distance; break;
        case MovementType::LeftRight: p.x += std::sin(a) * distance; break;
        case MovementType::RightLeft: p.x -= std::sin(a) * distance; break;
        case MovementType::Circle:
            // At angle 0 this is one radius to the right of the start, so a circling object never
            // passes through its start position unless the radius is 0.
            p.x += std::cos(a) * circleRadius;
            p.y += std::sin(a) * circleRadius;
            break;
    }
    return p;
}

void FloatingSprite::Update() {
    const Vec3 p = PositionAt(Time::time());
    Transform& t = transform();
    if (!useLocalPosition) t.SetPosition(p);
    else if (!Mathf::SameBits(t.localPosition(), p)) t.SetLocalPosition(p);  // paused: no change
}
