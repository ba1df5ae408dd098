#pragma once
// The casts and overlaps of one physics world (see Physics2D for their meaning). Each first builds
// the colliders switched on since the last step, so a query sees what the scene holds now. Among
// equal hits the collider switched on first wins, so results never depend on the order shapes are
// looked at in. They look shapes up in their own ShapeGrid, which the world tells of every change.
#include "platform/Math.h"
#include "platform/physics/Layers.h"
#include "platform/physics/RaycastHit2D.h"

#include <cstdint>
#include <memory>
#include <vector>

class b2Fixture;
class b2World;
class Collider2D;
class PhysicsWorld2D;
class ShapeGrid;

class PhysicsQueries2D {
public:
    explicit PhysicsQueries2D(PhysicsWorld2D& world);
    ~PhysicsQueries2D();
    PhysicsQueries2D(const PhysicsQueries2D&) = delete;
    PhysicsQueries2D& operator=(const PhysicsQueries2D&) = delete;

    RaycastHit2D BoxCast(Vec2 origin, Vec2 size, float angle, Vec2 direction, float distance, LayerMask mask);
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask);
    int OverlapCircle(Vec2 point, float radius, LayerMask mask, std::vector<Collider2D*>& results);
    Collider2D* OverlapPoint(Vec2 point, LayerMask mask);
    // The world's shapes changed (see ShapeGrid).
    void ShapesChanged();

private:
    const b2World& Prepared();  // the Box2D world, with pending colliders built

    // A box cast's shapes to test, kept for the next cast's use.
    struct Candidate {
        b2Fixture* fixture;
        int child;
    };
    PhysicsWorld2D& world_;
    std::unique_ptr<ShapeGrid> shapes_;
    std::vector<Candidate> candidates_;
    std::vector<std::uint32_t> starts_;  // those of candidates_ overlapping the cast's start box
};
