#include "platform/physics/CastBox.h"

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

float Largest(const b2Vec2& v) { return std::max(std::abs(v.x), std::abs(v.y)); }

}  // namespace

CastBox::CastBox(b2Vec2 center, b2Vec2 halfSize, float radians) : half_(halfSize) {
    xf_.p = center;
    // Box2D's ComputeAABB of SetAsBox's corners, to the bit.
    b2Vec2 lower, upper;
    if (radians == 0) {
        // sinf and cosf of 0 are 0 and 1: an unturned box (every cast the rider makes) needs
        // neither, and each corner is the centre plus or minus the half size.
        xf_.q.s = radians;  // keeping the sign of a -0, as sinf does
        xf_.q.c = 1;
        lower.Set(-halfSize.x + center.x, -halfSize.y + center.y);
        upper.Set(halfSize.x + center.x, halfSize.y + center.y);
    } else {
        xf_.q.Set(radians);
        const b2Vec2 corners[4] = {{-halfSize.x, -halfSize.y},
                                   {halfSize.x, -halfSize.y},
                                   {halfSize.x, halfSize.y},
                                   {-halfSize.x, halfSize.y}};
        lower = upper = b2Mul(xf_, corners[0]);
        for (int i = 1; i < 4; ++i) {
            const b2Vec2 v = b2Mul(xf_, corners[i]);
            lower = b2Min(lower, v);
            upper = b2Max(upper, v);
        }
    }
    const b2Vec2 r(b2_polygonRadius, b2_polygonRadius);
    bounds_.lowerBound = lower - r;
    bounds_.upperBound = upper + r;
    axisX_ = xf_.q.GetXAxis();
    axisY_ = xf_.q.GetYAxis();
    far_ = std::max(Largest(bounds_.lowerBound), Largest(bounds_.upperBound));
}

const b2PolygonShape& CastBox::shape() const {
    if (!shaped_) {
        shape_.SetAsBox(half_.x, half_.y);
        shaped_ = true;
    }
    return shape_;
}

bool CastBox::Overlaps(const b2Shape& shape, int child, const b2Transform& xf) const {
    switch (Judge(shape, child, xf)) {
        case Answer::Apart: return false;
        case Answer::Overlapping: return true;
        case Answer::Unsure: break;
    }
    return b2TestOverlap(&this->shape(), 0, &shape, child, xf_, xf);
}

// The largest over the box's four faces of how far the nearest of `points` lies beyond the face
// (negative: how deep they reach inside the face they reach least deep inside).
float CastBox::BeyondFaces(const b2Vec2* points, int count) const {
    float loX = FLT_MAX, hiX = -FLT_MAX, loY = FLT_MAX, hiY = -FLT_MAX;
    for (int i = 0; i < count; ++i) {
        const b2Vec2 d = points[i] - xf_.p;
        const float x = b2Dot(axisX_, d), y = b2Dot(axisY_, d);
        loX = std::min(loX, x);
        hiX = std::max(hiX, x);
        loY = std::min(loY, y);
        hiY = std::max(hiY, y);
    }
    return std::max(std::max(loX - half_.x, -hiX - half_.x), std::max(loY - half_.y, -hiY - half_.y));
}

// Box2D works out the distance of the two cores from points of each (so never nearer than they are)
// and counts them touching within both skins. A face of either core that the other lies beyond by
// more than both skins and the margin keeps them apart. A core reaching deeper than the margin inside
// every face of the other, with every face of both looked at (those of their Minkowski difference),
// overlaps it, and there that computation ends at no distance. A segment's ends are no faces of its
// core, but a shape beyond an end is apart all the same.
CastBox::Answer CastBox::Judge(const b2Shape& shape, int child, const b2Transform& xf) const {
    float beyond;  // the largest separation over the faces looked at
    float far = far_;
    bool everyFace = true;
    switch (shape.GetType()) {
        case b2Shape::e_circle: {
            const b2Vec2 p = b2Mul(xf, static_cast<const b2CircleShape&>(shape).m_p);
            far = std::max(far, Largest(p));
            beyond = BeyondFaces(&p, 1);
            break;
        }
        case b2Shape::e_edge:
        case b2Shape::e_chain: {
            b2Vec2 local[2];
            if (shape.GetType() == b2Shape::e_edge) {
                const auto& e = static_cast<const b2EdgeShape&>(shape);
                local[0] = e.m_vertex1;
                local[1] = e.m_vertex2;
            } else {
                const auto& c = static_cast<const b2ChainShape&>(shape);
                local[0] = c.m_vertices[child];
                local[1] = c.m_vertices[child + 1 < c.m_count ? child + 1 : 0];
            }
            // The corners as Box2D's distance computation places them, to the bit.
            const b2Vec2 ends[2] = {b2Mul(xf, local[0]), b2Mul(xf, local[1])};
            far = std::max({far, Largest(ends[0]), Largest(ends[1])});
            beyond = BeyondFaces(ends, 2);
            // Its direction from the local ends, whose difference is exact for a short segment far out.
            b2Vec2 along = b2Mul(xf.q, local[1] - local[0]);
            if (along.Normalize() == 0) {
                everyFace = false;
                break;
            }
            const b2Vec2 side(along.y, -along.x);
            beyond = std::max({beyond, BeyondFace(side, ends[0]), BeyondFace(-side, ends[1])});
            if (beyond < -(1e-3f + 1e-5f * far)) return Answer::Overlapping;  // the margin below
            beyond = std::max({beyond, BeyondFace(along, ends[1]), BeyondFace(-along, ends[0])});
            everyFace = false;  // the ends are no faces: told apart by them, not overlapping
            break;
        }
        case b2Shape::e_polygon: {
            const auto& polygon = static_cast<const b2PolygonShape&>(shape);
            if (polygon.m_count < 3) return Answer::Unsure;
            b2Vec2 corners[b2_maxPolygonVertices];
            for (int i = 0; i < polygon.m_count; ++i) {
                corners[i] = b2Mul(xf, polygon.m_vertices[i]);
                far = std::max(far, Largest(corners[i]));
            }
            beyond = BeyondFaces(corners, polygon.m_count);
            for (int i = 0; i < polygon.m_count; ++i)
                beyond = std::max(beyond, BeyondFace(b2Mul(xf.q, polygon.m_normals[i]), corners[i]));
            break;
        }
        default: return Answer::Unsure;
    }
    const float margin = 1e-3f + 1e-5f * far;
    if (beyond > b2_polygonRadius + shape.m_radius + margin) return Answer::Apart;
    if (everyFace && beyond < -margin) return Answer::Overlapping;
    return Answer::Unsure;
}
