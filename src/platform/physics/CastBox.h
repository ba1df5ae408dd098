#pragma once
// The box of a box cast where it starts: Box2D's polygon for SetAsBox (its skin included), placed and
// turned. It tells whether a shape touches it with the answer of Box2D's b2TestOverlap, which the
// casts ask of each shape holding their start several times a step: a shape clearly apart from it,
// or whose core clearly reaches into the box's, is told by their faces' separations (a few dot
// products, the box's side worked out from its centre and axes); only one within a margin of
// touching, well beyond the rounding of either way, goes to Box2D's distance computation (about 900
// instructions).
#include <box2d/b2_collision.h>
#include <box2d/b2_polygon_shape.h>

#include <cmath>

class CastBox {
public:
    CastBox(b2Vec2 center, b2Vec2 halfSize, float radians);

    const b2PolygonShape& shape() const;
    const b2Transform& transform() const { return xf_; }
    // Its own bounds, skin included, as Box2D's ComputeAABB gives them.
    const b2AABB& bounds() const { return bounds_; }

    // b2TestOverlap's answer for this box and one child of a shape placed at `xf`.
    bool Overlaps(const b2Shape& shape, int child, const b2Transform& xf) const;

private:
    enum class Answer { Apart, Overlapping, Unsure };
    Answer Judge(const b2Shape& shape, int child, const b2Transform& xf) const;
    float BeyondFaces(const b2Vec2* points, int count) const;
    // How far the box's core lies beyond another core's face (its outward unit normal, a point on it).
    float BeyondFace(const b2Vec2& normal, const b2Vec2& on) const {
        const float reach =
            half_.x * std::abs(b2Dot(normal, axisX_)) + half_.y * std::abs(b2Dot(normal, axisY_));
        return b2Dot(normal, xf_.p - on) - reach;
    }

    mutable b2PolygonShape shape_;  // made when first asked for: most casts are told without it
    mutable bool shaped_ = false;
    b2Transform xf_;
    b2AABB bounds_;
    b2Vec2 half_;
    b2Vec2 axisX_, axisY_;
    float far_;  // its largest coordinate
};
