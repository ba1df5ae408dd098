#pragma once
// An affine map of the plane, p -> ex * p.x + ey * p.y + t: how a collider's local space lands in
// its body's frame.
#include "platform/Math.h"

#include <algorithm>

struct ShapeMap {
    Vec2 ex{1, 0}, ey{0, 1}, t{};
    Vec2 Apply(Vec2 p) const { return ex * p.x + ey * p.y + t; }
    // Equal up to float noise: recomputing the same map along another path of the hierarchy must not
    // count as a change.
    bool NearlyEquals(const ShapeMap& o) const { return Near(ex, o.ex) && Near(ey, o.ey) && Near(t, o.t); }

private:
    static bool Near(float a, float b) {
        return Mathf::Abs(a - b) <= 1e-5f * std::max({1.0f, Mathf::Abs(a), Mathf::Abs(b)});
    }
    static bool Near(Vec2 a, Vec2 b) { return Near(a.x, b.x) && Near(a.y, b.y); }
};
