/*
 * Maps a collider's points through map_ and tests the results, so the size limits apply after
 * scaling. Polygons and chains append their points to the shared points_ first and are checked in
 * place; a failed check cuts points_ back to its earlier length. A Shape is pushed last and refers
 * to its points by index, which stays valid when the buffer grows.
 */
#include "platform/physics/ShapeList.h"

#include <box2d/b2_common.h>
#include <box2d/b2_settings.h>
#include <fmt/format.h>

#include <cmath>

namespace {

// Twice the signed area of triangle o, a, b, positive when it winds counter-clockwise: (0, 0), (1,
// 0), (0, 1) gives 1.
float Cross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

}  // namespace

bool ShapeList::MapPoints(std::span<const Vec2> local, std::string& error) {
    const std::size_t first = points_.size();
    for (Vec2 p : local) {
        const Vec2 q = map_.Apply(p);
        if (!Mathf::IsFinite(q)) {
            points_.resize(first);
            error = "a point is not finite (check the points and the object's transform)";
            return false;
        }
        points_.push_back({q.x, q.y});
    }
    return true;
}

bool ShapeList::AddPolygon(std::span<const Vec2> local, std::string& error) {
    const int n = static_cast<int>(local.size());
    if (n < 3 || n > b2_maxPolygonVertices) {
        error = fmt::format("a convex piece has {} points; it needs 3 to {}", n, b2_maxPolygonVertices);
        return false;
    }
    const int first = static_cast<int>(points_.size());
    if (!MapPoints(local, error)) return false;
    // Convex, no repeated or collinear corners, and not too thin: what b2PolygonShape::Set needs
    // to keep every corner (it would weld or drop them, or assert on a degenerate hull).
    const b2Vec2* v = points_.data() + first;
    // v points into points_, so nothing may be appended while the checks below read through it.
    float area2 = 0;
    int sign = 0;
    for (int i = 0; i < n; ++i) {
        const b2Vec2 a = v[i], b = v[(i + 1) % n], c = v[(i + 2) % n];
        if (b2Distance(a, b) <= b2_linearSlop) {
            points_.resize(first);
            error = fmt::format("two neighbouring points are closer than {} m", b2_linearSlop);
            return false;
        }
        const float turn = Cross(a, b, c);
        const float edge = b2Distance(a, b) * b2Distance(b, c);
        // The turn is the product of both edge lengths and the sine of the angle between them.
        // Comparing it with that product limits the angle alone, to about 0.0001 radians, whatever
        // the size of the piece.
        if (std::abs(turn) <= 1e-4f * edge) {
            points_.resize(first);
            error = "three neighbouring points lie on a line (or the size is zero)";
            return false;
        }
        // Either winding is accepted as long as all corners agree, so a mirroring map, which flips
        // every sign, does not reject a piece.
        const int s = turn > 0 ? 1 : -1;
        if (sign != 0 && s != sign) {
            points_.resize(first);
            error = "a piece is not convex; split it into convex pieces";
            return false;
        }
        sign = s;
        // Sums doubled triangle areas in a fan from v[0]. A unit square adds 0, 1, 1, 0, and the
        // area check below halves the 2 to get 1.
        area2 += Cross(v[0], a, b);
    }
    // Same-signed turns still allow a star that winds twice: every point must lie inside every edge.
    for (int i = 0; i < n; ++i) {
        const b2Vec2 a = v[i], b = v[(i + 1) % n];
        for (int j = 0; j < n; ++j) {
            // The edge's own end points give a cross product of zero, which the test below would
            // count as outside.
            if (j == i || j == (i + 1) % n) continue;
            if (Cross(a, b, v[j]) * static_cast<float>(sign) <= 0) {
                points_.resize(first);
                error = "a piece is not convex; split it into convex pieces";
                return false;
            }
        }
    }
    if (std::abs(area2) * 0.5f <= 10 * b2_epsilon) {
        points_.resize(first);
        error = "a piece has no area";
        return false;
    }
    shapes_.push_back({Kind::Polygon, first, n, 0});
    return true;
}

bool ShapeList::AddCircle(Vec2 localCenter, float localRadius, std::string& error) {
    const Vec2 c = map_.Apply(localCenter);
    // The shape must stay a circle, so the longer mapped axis sets its size: under a scale of 2 by
    // 3, radius 0.5 becomes 1.5.
    const float scale = std::max(map_.ex.Length(), map_.ey.Length());
    const float r = localRadius * scale;
    if (!Mathf::IsFinite(c) || !std::isfinite(r)) {
        error = "the centre or radius is not finite (check the offset, radius and transform)";
        return false;
    }
    if (!(r > b2_linearSlop)) {
        error = fmt::format("the radius {} (after scale) must be larger than {} m", r, b2_linearSlop);
        return false;
    }
    const int first = static_cast<int>(points_.size());
    points_.push_back({c.x, c.y});
    shapes_.push_back({Kind::Circle, first, 1, r});
    return true;
}

bool ShapeList::AddChain(std::span<const Vec2> local, std::string& error) {
    const int n = static_cast<int>(local.size());
    if (n < 2) {
        error = fmt::format("an edge needs at least 2 points, not {}", n);
        return false;
    }
    const int first = static_cast<int>(points_.size());
    if (!MapPoints(local, error)) return false;
    for (int i = 1; i < n; ++i) {
        if (b2DistanceSquared(points_[first + i - 1], points_[first + i]) <= b2_linearSlop * b2_linearSlop) {
            points_.resize(first);
            error = fmt::format("points {} and {} are closer than {} m", i - 1, i, b2_linearSlop);
            return false;
        }
    }
    shapes_.push_back({Kind::Chain, first, n, 0});
    const int reversed = static_cast<int>(points_.size());
    // Points A, B, C end up stored as A, B, C, C, B, A, with the second chain starting at first +
    // 3. Reading by index matters, as push_back may move the buffer.
    for (int i = n - 1; i >= 0; --i) points_.push_back(points_[first + i]);
    shapes_.push_back({Kind::Chain, reversed, n, 0});
    return true;
}

// Compares kinds and point counts in order, but not positions or radii, so lists that differ only
// in where their points lie still match.
bool ShapeList::SameLayout(const ShapeList& other) const {
    if (shapes_.size() != other.shapes_.size()) return false;
    for (std::size_t i = 0; i < shapes_.size(); ++i)
        if (shapes_[i].kind != other.shapes_[i].kind || shapes_[i].count != other.shapes_[i].count)
            return false;
    return true;
}
