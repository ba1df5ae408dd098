#include "platform/physics/PhysicsQueries2D.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/physics/Box2DConvert.h"
#include "platform/physics/CastBox.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/ShapeGrid.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Stand-in for an infinite cast: far beyond any level, short enough for float precision.
constexpr float kFarAway = 1.0e5f;

bool Accepts(const b2Fixture* f, LayerMask mask, bool triggers) {
    const Collider2D* c = ColliderOf(f);
    return c && mask.Contains(c->gameObject().layer()) && (triggers || !f->IsSensor());
}

// Keeps the nearest hit, ties going to the collider switched on first, so results do not depend on
// the order the shapes are looked at in.
struct Nearest {
    RaycastHit2D hit;
    float best = std::numeric_limits<float>::infinity();
    void Offer(Collider2D* c, float distance, Vec2 point, Vec2 normal, float fraction) {
        if (distance > best) return;
        if (distance == best && hit.collider && hit.collider->id() <= c->id()) return;
        best = distance;
        hit = {c, point, normal, distance, fraction};
    }
};

// Whether the shape holds the point. Edges and chains enclose nothing (Box2D's TestPoint says no for
// them), so only polygons and circles are asked.
bool Holds(const b2Fixture* f, const b2Vec2& p) {
    const b2Shape::Type type = f->GetType();
    return (type == b2Shape::e_polygon || type == b2Shape::e_circle) && f->TestPoint(p);
}

}  // namespace

const b2World& PhysicsQueries2D::Prepared() {
    world_.FlushPending();
    return *world_.world_;
}

PhysicsQueries2D::PhysicsQueries2D(PhysicsWorld2D& world)
    : world_(world), shapes_(std::make_unique<ShapeGrid>()) {}

PhysicsQueries2D::~PhysicsQueries2D() = default;

void PhysicsQueries2D::ShapesChanged() { shapes_->ShapesChanged(); }

RaycastHit2D PhysicsQueries2D::BoxCast(Vec2 origin, Vec2 size, float angle, Vec2 direction, float distance,
                                       LayerMask mask) {
    if (!Mathf::IsFinite(origin) || !Mathf::IsFinite(size) || !std::isfinite(angle) ||
        !Mathf::IsFinite(direction) || std::isnan(distance)) {
        Log::Error("BoxCast with a non-finite origin, size, angle, direction or distance; no hit.");
        return {};
    }
    if (!(size.x > 0 && size.y > 0)) {
        Log::Errorf("BoxCast size ({}, {}) must be positive on both axes; no hit.", size.x, size.y);
        return {};
    }
    if (distance < 0) {
        Log::Errorf("BoxCast distance {} is negative; no hit.", distance);
        return {};
    }
    const Vec2 dir = direction.Normalized();
    if (dir.x == 0 && dir.y == 0) distance = 0;
    distance = std::min(distance, kFarAway);
    const b2World& world = Prepared();
    const bool triggers = Physics2D::queriesHitTriggers();
    const CastBox box(B2(origin), B2(size * 0.5f), angle * kDeg2Rad);
    const b2AABB& start = box.bounds();

    // The shapes near the swept box, in the order the world lists them. Those overlapping it where
    // it starts are hit at distance 0; of those the collider switched on first wins, so they are
    // tested in that order and the first overlap ends the cast. The others are swept against only
    // when nothing is hit there.
    const b2Vec2 travel = B2(dir * distance);
    b2AABB swept = start;
    swept.lowerBound = b2Min(start.lowerBound, start.lowerBound + travel);
    swept.upperBound = b2Max(start.upperBound, start.upperBound + travel);
    std::vector<Candidate>& candidates = candidates_;
    std::vector<std::uint32_t>& starts = starts_;
    candidates.clear();
    starts.clear();
    // Room for every shape there is: it grows only with the world's peak, never in a steady frame.
    candidates.reserve(static_cast<std::size_t>(world.GetProxyCount()));
    starts.reserve(static_cast<std::size_t>(world.GetProxyCount()));
    shapes_->Query(world, swept, [&](b2Fixture* f, int child, const b2AABB& bounds) {
        if (!Accepts(f, mask, triggers)) return;
        if (b2TestOverlap(bounds, start)) starts.push_back(static_cast<std::uint32_t>(candidates.size()));
        candidates.push_back({f, child});
    });
    // By collider, then by place in the list (pieces of one collider give the same hit).
    std::sort(starts.begin(), starts.end(), [&](std::uint32_t a, std::uint32_t b) {
        const std::uint32_t ia = ColliderOf(candidates[a].fixture)->id();
        const std::uint32_t ib = ColliderOf(candidates[b].fixture)->id();
        return ia != ib ? ia < ib : a < b;
    });
    for (const std::uint32_t i : starts) {
        const Candidate& c = candidates[i];
        if (box.Overlaps(*c.fixture->GetShape(), c.child, c.fixture->GetBody()->GetTransform()))
            return {ColliderOf(c.fixture), origin, -dir, 0, 0};
    }
    if (distance == 0) return {};

    Nearest nearest;
    for (const Candidate& candidate : candidates) {
        b2Fixture* f = candidate.fixture;
        b2ShapeCastInput in;
        in.proxyA.Set(f->GetShape(), candidate.child);
        in.proxyB.Set(&box.shape(), 0);
        in.transformA = f->GetBody()->GetTransform();
        in.transformB = box.transform();
        in.translationB = travel;
        b2ShapeCastOutput out;
        if (!b2ShapeCast(&out, &in)) continue;
        Vec2 normal = V2(out.normal).Normalized();
        if (Vec2::Dot(normal, dir) > 0) normal = -normal;  // facing the caster
        // Box2D stops the sweep at a small gap for shapes without real rounding (its polygon skin);
        // close it, so the distance is where the surfaces meet.
        const b2Shape* shape = f->GetShape();
        const float real = shape->GetType() == b2Shape::e_circle ? shape->m_radius : 0.0f;
        const float skin = std::max(shape->m_radius, b2_polygonRadius) + b2_polygonRadius;
        const float gap = std::max(b2_polygonRadius, skin - b2_polygonRadius) - real;
        const float along = gap / std::max(0.5f, -Vec2::Dot(normal, dir));
        const float d = out.lambda * distance + along;
        if (d > distance) continue;
        nearest.Offer(ColliderOf(f), d, V2(out.point) - normal * gap, normal, d / distance);
    }
    return nearest.hit;
}

RaycastHit2D PhysicsQueries2D::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    if (!Mathf::IsFinite(origin) || !Mathf::IsFinite(direction) || std::isnan(distance)) {
        Log::Error("Raycast with a non-finite origin, direction or distance; no hit.");
        return {};
    }
    const Vec2 dir = direction.Normalized();
    if (dir.x == 0 && dir.y == 0) {
        Log::Error("Raycast direction is zero; no hit.");
        return {};
    }
    if (distance < 0) {
        Log::Errorf("Raycast distance {} is negative; no hit.", distance);
        return {};
    }
    distance = std::min(distance, kFarAway);
    const b2World& world = Prepared();
    const bool triggers = Physics2D::queriesHitTriggers();

    // Box2D's ray cast skips shapes that contain its start; we count them as hit at distance 0.
    // Every shape whose box holds the start is looked at, however far the ray is clipped by nearer
    // hits (the clipped segment still starts there), so one look finds both.
    const b2Vec2 p = B2(origin);
    Collider2D* holder = nullptr;  // of those holding the start, the first switched on
    const auto hold = [&holder](Collider2D* c) {
        if (!holder || c->id() < holder->id()) holder = c;
    };
    const auto held = [&]() -> RaycastHit2D { return {holder, origin, -dir, 0, 0}; };
    if (distance == 0) {
        b2AABB point;
        point.lowerBound = p;
        point.upperBound = p;
        shapes_->Query(world, point, [&](b2Fixture* f, int, const b2AABB&) {
            if (Accepts(f, mask, triggers) && Holds(f, p)) hold(ColliderOf(f));
        });
        return holder ? held() : RaycastHit2D{};
    }

    b2RayCastInput input;
    input.p1 = p;
    input.p2 = p + B2(dir * distance);
    input.maxFraction = 1.0f;
    // The segment's box and its separating axis (as Box2D's broad phase tests them), narrowed to the
    // nearest hit so far: the grid is handed the box itself, so it tests each shape against the box
    // as it is then.
    b2Vec2 r = input.p2 - input.p1;
    r.Normalize();
    const b2Vec2 v = b2Cross(1.0f, r);
    const b2Vec2 absV = b2Abs(v);
    b2AABB segment;
    const auto clip = [&]() __attribute__((always_inline)) {
        const b2Vec2 end = input.p1 + input.maxFraction * (input.p2 - input.p1);
        segment.lowerBound = b2Min(input.p1, end);
        segment.upperBound = b2Max(input.p1, end);
    };
    clip();
    Nearest nearest;
    // Inlined into both of the grid's loops: it runs for every shape near the ray.
    const auto look = [&](auto* f, int child, const b2AABB& bounds) __attribute__((always_inline)) {
        if (b2Abs(b2Dot(v, input.p1 - bounds.GetCenter())) - b2Dot(absV, bounds.GetExtents()) > 0.0f) return;
        if (!Accepts(f, mask, triggers)) return;
        if (Holds(f, input.p1)) hold(ColliderOf(f));
        if (holder) return;  // only the shapes holding the start count now
        b2RayCastOutput out;
        if (!f->RayCast(&out, input, child)) return;
        const float fraction = out.fraction;
        const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
        nearest.Offer(ColliderOf(f), fraction * distance, V2(point), V2(out.normal), fraction);
        input.maxFraction = fraction;
        clip();
    };
    shapes_->Query(world, segment, look);
    return holder ? held() : nearest.hit;
}

int PhysicsQueries2D::OverlapCircle(Vec2 point, float radius, LayerMask mask,
                                    std::vector<Collider2D*>& results) {
    results.clear();
    if (!Mathf::IsFinite(point) || !(radius > 0) || !std::isfinite(radius)) {
        Log::Errorf(
            "OverlapCircle needs a finite point and a positive finite radius (got {}); nothing found.",
            radius);
        return 0;
    }
    const b2World& world = Prepared();
    const bool triggers = Physics2D::queriesHitTriggers();
    b2CircleShape circle;
    circle.m_p = B2(point);
    circle.m_radius = radius;
    const b2Transform identity(b2Vec2(0, 0), b2Rot(0));
    b2AABB box;
    circle.ComputeAABB(&box, identity, 0);
    shapes_->Query(world, box, [&](b2Fixture* f, int child, const b2AABB&) {
        if (Accepts(f, mask, triggers) &&
            b2TestOverlap(&circle, 0, f->GetShape(), child, identity, f->GetBody()->GetTransform()))
            results.push_back(ColliderOf(f));
    });
    std::sort(results.begin(), results.end(), [](Collider2D* a, Collider2D* b) { return a->id() < b->id(); });
    results.erase(std::unique(results.begin(), results.end()), results.end());
    return static_cast<int>(results.size());
}

Collider2D* PhysicsQueries2D::OverlapPoint(Vec2 point, LayerMask mask) {
    if (!Mathf::IsFinite(point)) {
        Log::Error("OverlapPoint with a non-finite point; nothing found.");
        return nullptr;
    }
    const b2World& world = Prepared();
    const bool triggers = Physics2D::queriesHitTriggers();
    Collider2D* found = nullptr;
    const b2Vec2 p = B2(point);
    b2AABB box;
    box.lowerBound = p;
    box.upperBound = p;
    shapes_->Query(world, box, [&](b2Fixture* f, int, const b2AABB&) {
        Collider2D* c = ColliderOf(f);
        if (Accepts(f, mask, triggers) && Holds(f, p) && (!found || c->id() < found->id())) found = c;
    });
    return found;
}
