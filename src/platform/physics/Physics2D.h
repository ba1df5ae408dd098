#pragma once
// Game-facing physics: world settings and the queries. The queries run against the physics world
// of the active scene; PhysicsWorld2D has the same calls for a given scene.
//
// Queries take a layer mask (32-bit); only colliders whose object's layer is in it are seen.
// Layers::kDefaultRaycastLayers is every layer but the ignore-raycast layer (2). Whether queries see
// trigger colliders is the one setting queriesHitTriggers (default: they do). A cast or overlap
// that starts inside a collider hits it at distance 0, and so does a ray.
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/physics/Layers.h"
#include "platform/physics/RaycastHit2D.h"

#include <limits>
#include <vector>

class Collider2D;

class Physics2D {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // World settings; gravity applies to every world at once, the rest from the next step.
    static Vec2 gravity();
    static void SetGravity(Vec2 g);   // default (0, -9.81)
    static int velocityIterations();  // default 8
    static int positionIterations();  // default 3
    static void SetIterations(int velocity, int position);
    static bool queriesHitTriggers();  // default true
    static void SetQueriesHitTriggers(bool on);
    // Settings, layer names and the collision matrix back to their defaults.
    static void ResetSettings();

    // Sweeps a box of `size` turned by `angle` degrees from `origin` along `direction` over
    // `distance` and returns the nearest hit. Distance 0 is an overlap test.
    static RaycastHit2D BoxCast(Vec2 origin, Vec2 size, float angle, Vec2 direction, float distance,
                                LayerMask mask = Layers::kDefaultRaycastLayers);
    // Nearest hit along the ray, with the surface normal there.
    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                LayerMask mask = Layers::kDefaultRaycastLayers);
    // Every collider overlapping the circle, each once, in a stable order (creation order).
    static std::vector<Collider2D*> OverlapCircleAll(Vec2 point, float radius,
                                                     LayerMask mask = Layers::kDefaultRaycastLayers);
    // The same into `results` (cleared first), without allocating once it has grown; returns the count.
    static int OverlapCircle(Vec2 point, float radius, LayerMask mask, std::vector<Collider2D*>& results);
    // The first collider (in creation order) containing the point, or null.
    static Collider2D* OverlapPoint(Vec2 point, LayerMask mask = Layers::kDefaultRaycastLayers);
};
