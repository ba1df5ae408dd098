#pragma once
// Moves its object along a small periodic path around where it started: up and down, side to side
// or a circle (anticlockwise from its right-hand side), with optionally random kind, size, speed and
// phase so that many copies do not move in step. Runs on scaled time: it stops while the game is
// paused.
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

class FloatingSprite : public Component {
    SUNDOWN_COMPONENT(FloatingSprite)
public:
    enum class MovementType { UpDown = 0, DownUp = 1, LeftRight = 2, RightLeft = 3, Circle = 4 };

    bool randomizeMovementType = true;
    MovementType movementType = MovementType::UpDown;
    bool randomizeMovementSettings = true;
    float distance = 0.5f;
    float speed = 2;  // radians per second
    float circleRadius = 0.5f;
    float minDistance = 0.2f;
    float maxDistance = 0.7f;
    float minSpeed = 1;
    float maxSpeed = 3;
    float minCircleRadius = 0.2f;
    float maxCircleRadius = 0.7f;
    bool randomizeAnimationOffset = true;
    bool useLocalPosition = true;

    Vec3 StartPosition() const { return startPosition; }
    float RandomTimeOffset() const { return randomTimeOffset; }
    // Where the object is at game time `t` (seconds since start).
    Vec3 PositionAt(float t) const;

    void Start() override;
    void Update() override;
    void Describe(Fields& f) override;

private:
    void ApplyRandomSettings();

    Vec3 startPosition{};
    float randomTimeOffset = 0;
};

template <>
struct EnumNames<FloatingSprite::MovementType> {
    static constexpr std::string_view names[] = {"UpDown", "DownUp", "LeftRight", "RightLeft", "Circle"};
};
