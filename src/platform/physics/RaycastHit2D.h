#pragma once
// Result of a ray or box cast. Empty (false) when nothing was hit.
#include "platform/Math.h"

class Collider2D;
class Rigidbody2D;
class Transform;

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point{};        // world point of first contact (the cast origin for a start inside)
    Vec2 normal{};       // surface normal there; minus the direction for a start inside
    float distance = 0;  // along the cast direction; 0 for a start inside
    float fraction = 0;  // distance / cast distance

    explicit operator bool() const { return collider != nullptr; }
    Rigidbody2D* rigidbody() const;  // the hit collider's body, if any
    Transform* transform() const;    // the body's transform when it has one, else the collider's
};
