#pragma once
// An axis-aligned box in world space: centre and half-extents. Renderers report their drawn area
// with one (culling, and game code that measures a sprite).
#include "platform/Math.h"

struct Bounds {
    Vec3 center;
    Vec3 extents;  // half the size on each axis

    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    static Bounds FromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    // 2D overlap test (z ignored: everything is drawn on the plane).
    bool Overlaps2D(const Bounds& o) const {
        return Mathf::Abs(center.x - o.center.x) <= extents.x + o.extents.x &&
               Mathf::Abs(center.y - o.center.y) <= extents.y + o.extents.y;
    }
    void Encapsulate(Vec3 p) {
        Vec3 lo = min(), hi = max();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        *this = FromMinMax(lo, hi);
    }
};
