#pragma once
// A 2D affine map for drawing: p -> origin + x * p.x + y * p.y. Carries a sprite's local units through its
// transform chain and the camera into pixels in one step per vertex.
#include "platform/Math.h"
#include "platform/Transform.h"

struct DrawTransform {
    Vec2 origin, x{1, 0}, y{0, 1};

    constexpr Vec2 Apply(Vec2 p) const { return origin + x * p.x + y * p.y; }
    constexpr Vec2 ApplyVector(Vec2 v) const { return x * v.x + y * v.y; }
    // this after inner: p -> this(inner(p)).
    constexpr DrawTransform operator*(const DrawTransform& inner) const {
        return {Apply(inner.origin), ApplyVector(inner.x), ApplyVector(inner.y)};
    }
    // A transform's local-to-world map where it is drawn (plane only; z is ignored): an
    // interpolating body and what it carries are drawn at their shown pose.
    static DrawTransform Of(const Transform& t) {
        const PlaneMove m = t.shownMove();
        const Vec2 o = m.Apply(t.TransformPoint({0, 0, 0}).xy());
        return {o, m.Apply(t.TransformPoint({1, 0, 0}).xy()) - o,
                m.Apply(t.TransformPoint({0, 1, 0}).xy()) - o};
    }
    // True when the map mirrors (negative determinant).
    constexpr bool Mirrors() const { return x.x * y.y - x.y * y.x < 0; }
};
