/*
 * Builds shapes as closures giving a signed distance, paired with a box worked out alongside.
 * Primitives compute from captured values; operators capture copies of their operands' functions
 * and wrap them, so operands need not outlive the result, and evaluating a combined shape runs
 * down through the nested functions. Union takes the smaller distance, intersection the larger,
 * and difference the larger of the first and the negated second. Union also relies on the boxes to
 * skip work.
 */
#include "platform/render/Shape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr float kFar = 1e6f;

Vec2 Rotate(Vec2 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vec2 Min(Vec2 a, Vec2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
Vec2 Max(Vec2 a, Vec2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

// Distance from p to a box (0 inside it).
float BoxDistance(Vec2 p, Vec2 lo, Vec2 hi) {
    // On each axis only the side p lies beyond counts: for a box from 0 to 2 and p at 5, max(-5,
    // 0, 3) gives 3.
    const float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x}), dy = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

Shape Shape::Circle(Vec2 c, float r) {
    return Shape([c, r](Vec2 p) { return (p - c).Length() - r; }, c - Vec2{r, r}, c + Vec2{r, r});
}

Shape Shape::Ellipse(Vec2 c, Vec2 radii) {
    // Scaled-circle distance, corrected by the gradient length: close enough for anti-aliasing.
    const Vec2 r{std::max(radii.x, 1e-4f), std::max(radii.y, 1e-4f)};
    return Shape(
        [c, r](Vec2 p) {
            const Vec2 q{(p.x - c.x) / r.x, (p.y - c.y) / r.y};
            // k0 is 1 on the outline. With radii (2, 1) and p 4 to the right of the centre, k0 is
            // 2 and k1 is 1, giving a distance of 2.
            const float k0 = q.Length();
            const Vec2 g{q.x / r.x, q.y / r.y};
            const float k1 = g.Length();
            // At the centre both lengths vanish and the division below would be 0 / 0; the nearest
            // outline is the smaller radius away.
            if (k1 < 1e-6f) return -std::min(r.x, r.y);
            return k0 * (k0 - 1.0f) / k1;
        },
        c - r, c + r);
}

Shape Shape::Box(Vec2 c, Vec2 half, float radius, float degrees) {
    // Keeps `inner` from going negative: half (3, 1) with radius 2 is cut to radius 1, leaving
    // inner (2, 0).
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    const float a = degrees * kDeg2Rad;
    const Vec2 inner = half - Vec2{radius, radius};
    // Bounds of the turned box.
    const Vec2 ex{std::abs(std::cos(a)) * half.x + std::abs(std::sin(a)) * half.y,
                  std::abs(std::sin(a)) * half.x + std::abs(std::cos(a)) * half.y};
    return Shape(
        [c, inner, radius, a](Vec2 p) {
            // The point is turned back instead of the box, then folded into one quadrant by
            // symmetry.
            const Vec2 q0 = Rotate(p - c, -a);
            const Vec2 q{std::abs(q0.x) - inner.x, std::abs(q0.y) - inner.y};
            const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
            return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - radius;
        },
        c - ex, c + ex);
}

Shape Shape::Capsule(Vec2 a, Vec2 b, float ra, float rb) {
    const float r = std::max(ra, rb);
    return Shape(
        [a, b, ra, rb](Vec2 p) {
            const Vec2 ab = b - a;
            const float len2 = ab.SqrLength();
            // Where a and b coincide t stays 0, which leaves a circle of radius ra.
            float t = len2 > 0 ? Vec2::Dot(p - a, ab) / len2 : 0.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            return (p - (a + ab * t)).Length() - (ra + (rb - ra) * t);
        },
        Min(a, b) - Vec2{r, r}, Max(a, b) + Vec2{r, r});
}

Shape Shape::Polygon(std::vector<Vec2> pts) {
    Vec2 lo{kFar, kFar}, hi{-kFar, -kFar};
    for (Vec2 p : pts) {
        lo = Min(lo, p);
        hi = Max(hi, p);
    }
    // Fewer than three points enclose nothing, so every point is reported as far outside.
    if (pts.size() < 3) return Shape([](Vec2) { return kFar; }, {}, {});
    return Shape(
        [pts = std::move(pts)](Vec2 p) {
            // Distance to the nearest edge, signed by the even-odd rule.
            float d = (p - pts[0]).SqrLength();
            bool inside = false;
            for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                const Vec2 e = pts[j] - pts[i], w = p - pts[i];
                // The floor on the divisor keeps a repeated point, an edge of zero length, from
                // dividing by zero.
                const float t = std::clamp(Vec2::Dot(w, e) / std::max(e.SqrLength(), 1e-12f), 0.0f, 1.0f);
                d = std::min(d, (w - e * t).SqrLength());
                // An edge covers its lower end but not its upper one, so a vertex level with p is
                // not counted twice.
                const bool c1 = p.y >= pts[i].y, c2 = p.y<pts[j].y, c3 = e.x * w.y> e.y * w.x;
                if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
            }
            return inside ? -std::sqrt(d) : std::sqrt(d);
        },
        lo, hi);
}

Shape Shape::Below(std::function<float(float)> height, float x0, float x1, float y0) {
    // The curve is sampled once, finely, and read back by interpolation: painters ask for it at
    // every pixel.
    constexpr int kSamples = 4096;
    auto table = std::make_shared<std::vector<float>>(kSamples + 1);
    float top = y0;
    for (int i = 0; i <= kSamples; ++i)
        top = std::max(top, (*table)[i] = height(x0 + (x1 - x0) * i / kSamples));
    const float span = std::max(x1 - x0, 1e-6f);
    return Shape(
        [table, x0, x1, y0, span](Vec2 p) {
            const float u = std::clamp((p.x - x0) / span, 0.0f, 1.0f) * kSamples;
            // At the right end u is 4096; the cap makes i 4095, so i + 1 is still in the table and
            // the last sample is read.
            const int i = std::min(static_cast<int>(u), kSamples - 1);
            const float a = (*table)[i], b = (*table)[i + 1];
            const float slope = (b - a) * kSamples / span;
            // Dividing the vertical gap by the slope's length approximates the perpendicular
            // distance: a gap of 1 over slope 1 gives about 0.71.
            const float curve = (p.y - (a + (b - a) * (u - i))) / std::sqrt(1 + slope * slope);
            // The sides and bottom cut square.
            return std::max({curve, y0 - p.y, x0 - p.x, p.x - x1});
        },
        {x0, y0}, {x1, top});
}

Shape Shape::HalfPlane(Vec2 point, Vec2 normal) {
    const Vec2 n = normal.Normalized();
    return Shape([point, n](Vec2 p) { return Vec2::Dot(p - point, n); }, {-kFar, -kFar}, {kFar, kFar});
}

Shape Shape::operator|(const Shape& o) const {
    // A shape is never nearer than its bounding box, so a part whose box lies farther away than the
    // other part's distance is not evaluated: long unions of small parts stay cheap.
    return Shape(
        [a = distance_, b = o.distance_, alo = lo_, ahi = hi_, blo = o.lo_, bhi = o.hi_](Vec2 p) {
            // Outside its box a part is at least the box distance away; inside it, it may be
            // anywhere below 0, so it must be evaluated.
            const float ba = BoxDistance(p, alo, ahi), bb = BoxDistance(p, blo, bhi);
            // The part with the nearer box goes first, as it is likelier to rule out the other: if
            // it returns 2 and the other box is 5 away, the other is skipped. A box smaller than
            // its shape would break this.
            if (ba <= bb) {
                const float da = a(p);
                return bb > 0 && bb >= da ? da : std::min(da, b(p));
            }
            const float db = b(p);
            return ba > 0 && ba >= db ? db : std::min(db, a(p));
        },
        Min(lo_, o.lo_), Max(hi_, o.hi_));
}

Shape Shape::operator&(const Shape& o) const {
    // The box is the overlap of both; for operands that lie apart, lo can exceed hi.
    return Shape([a = distance_, b = o.distance_](Vec2 p) { return std::max(a(p), b(p)); }, Max(lo_, o.lo_),
                 Min(hi_, o.hi_));
}

Shape Shape::operator-(const Shape& o) const {
    return Shape([a = distance_, b = o.distance_](Vec2 p) { return std::max(a(p), -b(p)); }, lo_, hi_);
}

Shape Shape::Grown(float d) const {
    return Shape([a = distance_, d](Vec2 p) { return a(p) - d; }, lo_ - Vec2{d, d}, hi_ + Vec2{d, d});
}

Shape Shape::Moved(Vec2 by) const {
    return Shape([a = distance_, by](Vec2 p) { return a(p - by); }, lo_ + by, hi_ + by);
}

Shape Shape::Turned(float degrees, Vec2 around) const {
    const float r = degrees * kDeg2Rad;
    // Bounds: the turned corners of the old box.
    Vec2 lo{kFar, kFar}, hi{-kFar, -kFar};
    // Encloses the turned box, not the shape itself, so repeated turns can widen it: a box from -1
    // to 1 turned by 45 degrees reaches about 1.41.
    for (Vec2 corner : {lo_, hi_, Vec2{lo_.x, hi_.y}, Vec2{hi_.x, lo_.y}}) {
        const Vec2 q = around + Rotate(corner - around, r);
        lo = Min(lo, q);
        hi = Max(hi, q);
    }
    return Shape([a = distance_, r, around](Vec2 p) { return a(around + Rotate(p - around, -r)); }, lo, hi);
}

Shape Shape::MirroredX(float axis) const {
    return Shape(
        [a = distance_, axis](Vec2 p) {
            // Mirroring swaps the box's sides too: about axis 0, x from 1 to 3 becomes -3 to -1.
            return a({2 * axis - p.x, p.y});
        },
        {2 * axis - hi_.x, lo_.y}, {2 * axis - lo_.x, hi_.y});
}

// Subtracts a copy lowered by t: a box whose top is at 5 keeps 4 to 5 when t is 1.
Shape Shape::TopBand(float t) const { return *this - Moved({0, -t}); }
Shape Shape::BottomBand(float t) const { return *this - Moved({0, t}); }
