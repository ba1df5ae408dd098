#include "platform/physics/PhysicsQueries2D.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/physics/Box2DConvert.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsWorld2D.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Stand-in for an infinite cast: far beyond any level, short enough for float precision.
constexpr float kFarAway = 1.0e5f;

// Walks the broad-phase proxies overlapping `aabb`, giving each fixture with its child index (the
// world's own AABB query drops the child, which chains of many segments need).
template <typename Fn>
void QueryProxies(const b2World& world, const b2AABB& aabb, Fn&& fn) {
    struct Walker {
        const b2BroadPhase* broadPhase;
        Fn* fn;
        bool QueryCallback(int32 proxyId) {
            auto* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
            return (*fn)(proxy->fixture, proxy->childIndex);
        }
    };
    const b2BroadPhase& bp = world.GetContactManager().m_broadPhase;
    Walker w{&bp, &fn};
    bp.Query(&w, aabb);
}

bool Accepts(const b2Fixture* f, LayerMask mask, bool triggers) {
    const Collider2D* c = ColliderOf(f);
    return c && mask.Contains(c->gameObject().layer()) && (triggers || !f->IsSensor());
}

// Keeps the nearest hit, ties going to the collider switched on first, so results do not depend on
// the broad phase's internal order.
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

}  // namespace

const b2World& PhysicsQueries2D::Prepared() {
    world_.FlushPending();
    return *world_.world_;
}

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
    b2PolygonShape box;
    box.SetAsBox(size.x * 0.5f, size.y * 0.5f);
    const b2Transform xf(B2(origin), b2Rot(angle * kDeg2Rad));
    b2AABB start;
    box.ComputeAABB(&start, xf, 0);

    // Starting inside: distance 0.
    Nearest nearest;
    QueryProxies(world, start, [&](b2Fixture* f, int child) {
        if (!Accepts(f, mask, triggers)) return true;
        if (b2TestOverlap(&box, 0, f->GetShape(), child, xf, f->GetBody()->GetTransform()))
            nearest.Offer(ColliderOf(f), 0, origin, -dir, 0);
        return true;
    });
    if (nearest.hit || distance == 0) return nearest.hit;

    const b2Vec2 travel = B2(dir * distance);
    b2AABB swept = start;
    swept.lowerBound = b2Min(start.lowerBound, start.lowerBound + travel);
    swept.upperBound = b2Max(start.upperBound, start.upperBound + travel);
    QueryProxies(world, swept, [&](b2Fixture* f, int child) {
        if (!Accepts(f, mask, triggers)) return true;
        b2ShapeCastInput in;
        in.proxyA.Set(f->GetShape(), child);
        in.proxyB.Set(&box, 0);
        in.transformA = f->GetBody()->GetTransform();
        in.transformB = xf;
        in.translationB = travel;
        b2ShapeCastOutput out;
        if (!b2ShapeCast(&out, &in)) return true;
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
        if (d > distance) return true;
        nearest.Offer(ColliderOf(f), d, V2(out.point) - normal * gap, normal, d / distance);
        return true;
    });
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
    Nearest nearest;
    const b2Vec2 p = B2(origin);
    b2AABB point;
    point.lowerBound = p;
    point.upperBound = p;
    QueryProxies(world, point, [&](b2Fixture* f, int) {
        if (Accepts(f, mask, triggers) && f->TestPoint(p)) nearest.Offer(ColliderOf(f), 0, origin, -dir, 0);
        return true;
    });
    if (nearest.hit || distance == 0) return nearest.hit;

    struct Ray : b2RayCastCallback {
        Nearest* nearest;
        LayerMask mask;
        bool triggers;
        float length;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            if (!Accepts(f, mask, triggers)) return -1;
            nearest->Offer(ColliderOf(f), fraction * length, V2(point), V2(normal), fraction);
            return fraction;
        }
    } ray;
    ray.nearest = &nearest;
    ray.mask = mask;
    ray.triggers = triggers;
    ray.length = distance;
    world.RayCast(&ray, p, p + B2(dir * distance));
    return nearest.hit;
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
    QueryProxies(world, box, [&](b2Fixture* f, int child) {
        if (Accepts(f, mask, triggers) &&
            b2TestOverlap(&circle, 0, f->GetShape(), child, identity, f->GetBody()->GetTransform()))
            results.push_back(ColliderOf(f));
        return true;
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
    QueryProxies(world, box, [&](b2Fixture* f, int) {
        Collider2D* c = ColliderOf(f);
        if (Accepts(f, mask, triggers) && f->TestPoint(p) && (!found || c->id() < found->id())) found = c;
        return true;
    });
    return found;
}
