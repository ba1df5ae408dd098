#pragma once
// A 2D shape for procedural art, as a signed distance (negative inside, in world units) with a
// bounding box. Shapes combine (union, difference, intersection), grow or shrink, move and turn; the
// Painter turns them into anti-aliased pixels.
#include "platform/Math.h"

#include <functional>
#include <vector>

class Shape {
public:
    using Distance = std::function<float(Vec2)>;

    Shape(Distance distance, Vec2 lo, Vec2 hi) : distance_(std::move(distance)), lo_(lo), hi_(hi) {}

    static Shape Circle(Vec2 center, float radius);
    static Shape Ellipse(Vec2 center, Vec2 radii);
    // A box of half-size `half` with rounded corners, turned by `degrees` about its centre.
    static Shape Box(Vec2 center, Vec2 half, float cornerRadius = 0, float degrees = 0);
    // A stroke from a to b whose radius goes from ra to rb (a tapered capsule).
    static Shape Capsule(Vec2 a, Vec2 b, float ra, float rb);
    // Any simple polygon (either winding).
    static Shape Polygon(std::vector<Vec2> points);
    // Everything under the curve y = height(x) for x in [x0, x1], down to y0 (a ridge line, a
    // skyline). Much cheaper than a polygon of the sampled curve.
    static Shape Below(std::function<float(float)> height, float x0, float x1, float y0);
    // Everything below the line through `point` with the given upward normal (unbounded).
    static Shape HalfPlane(Vec2 point, Vec2 normal);

    float operator()(Vec2 p) const { return distance_(p); }
    Vec2 lo() const { return lo_; }
    Vec2 hi() const { return hi_; }

    Shape operator|(const Shape& o) const;  // union
    Shape operator&(const Shape& o) const;  // intersection
    Shape operator-(const Shape& o) const;  // this without o
    Shape Grown(float d) const;             // outwards by d (negative: inwards)
    Shape Moved(Vec2 by) const;
    Shape Turned(float degrees, Vec2 around) const;
    Shape MirroredX(float axisX = 0) const;
    // The band of thickness t just inside the top of the shape: where it would not be if it were
    // moved down by t. Used for rim highlights.
    Shape TopBand(float t) const;
    Shape BottomBand(float t) const;

private:
    Distance distance_;
    Vec2 lo_, hi_;
};
