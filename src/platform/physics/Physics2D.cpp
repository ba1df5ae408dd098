/*
 * Stores the process-wide physics settings and forwards each query to the physics world of the
 * running engine's active scene. SetGravity and SetIterations refuse bad values with an error and
 * keep the old ones. A gravity change is pushed to the existing worlds, while the other settings
 * are only stored here to be read. Settings can be changed without an engine; a query then logs an
 * error and returns an empty result.
 */
#include "platform/physics/Physics2D.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/PhysicsWorld2D.h"

namespace {

struct Settings {
    Vec2 gravity{0.0f, -9.81f};
    int velocityIterations = 8;
    int positionIterations = 3;
    bool queriesHitTriggers = true;
};

Settings& Current() {
    static Settings settings;
    return settings;
}

// Null only means that no engine is running, which is already logged, so callers just return their
// empty result.
PhysicsWorld2D* ActiveWorld() {
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Error("Physics2D query without a running engine; create the Engine first.");
        return nullptr;
    }
    return &PhysicsWorld2D::Of(engine->ActiveScene());
}

}  // namespace

Vec2 Physics2D::gravity() { return Current().gravity; }

void Physics2D::SetGravity(Vec2 g) {
    if (!Mathf::IsFinite(g)) {
        Log::Errorf("Physics2D gravity ({}, {}) is not finite; keeping ({}, {}).", g.x, g.y,
                    Current().gravity.x, Current().gravity.y);
        return;
    }
    // Stored before the worlds are told, because ApplyGravity is not passed the value. Scenes
    // without a physics world are skipped.
    Current().gravity = g;
    if (Engine* engine = Engine::Current())
        for (auto& scene : engine->scenes())
            if (PhysicsWorld2D* w = scene->FindService<PhysicsWorld2D>()) w->ApplyGravity();
}

int Physics2D::velocityIterations() { return Current().velocityIterations; }
int Physics2D::positionIterations() { return Current().positionIterations; }

void Physics2D::SetIterations(int velocity, int position) {
    // The pair is accepted or refused as a whole: (10, 0) changes neither count.
    if (velocity < 1 || position < 1) {
        Log::Errorf("Physics2D iterations ({}, {}) must both be at least 1; keeping ({}, {}).", velocity,
                    position, Current().velocityIterations, Current().positionIterations);
        return;
    }
    Current().velocityIterations = velocity;
    Current().positionIterations = position;
}

bool Physics2D::queriesHitTriggers() { return Current().queriesHitTriggers; }
void Physics2D::SetQueriesHitTriggers(bool on) { Current().queriesHitTriggers = on; }

void Physics2D::ResetSettings() {
    // Overwriting the settings does not reach existing worlds, so the old gravity is kept for
    // comparison and SetGravity runs if the default differs from it.
    const Vec2 before = Current().gravity;
    Current() = Settings{};
    Layers::Reset();
    if (!(before == Current().gravity)) SetGravity(Current().gravity);
}

RaycastHit2D Physics2D::BoxCast(Vec2 origin, Vec2 size, float angle, Vec2 direction, float distance,
                                LayerMask mask) {
    PhysicsWorld2D* w = ActiveWorld();
    return w ? w->BoxCast(origin, size, angle, direction, distance, mask) : RaycastHit2D{};
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
    PhysicsWorld2D* w = ActiveWorld();
    return w ? w->Raycast(origin, direction, distance, mask) : RaycastHit2D{};
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 point, float radius, LayerMask mask) {
    std::vector<Collider2D*> out;
    // The returned count is dropped because the vector's size carries it.
    OverlapCircle(point, radius, mask, out);
    return out;
}

int Physics2D::OverlapCircle(Vec2 point, float radius, LayerMask mask, std::vector<Collider2D*>& results) {
    // Cleared before the engine check, so the caller never keeps results of an earlier query when
    // there is no world.
    results.clear();
    PhysicsWorld2D* w = ActiveWorld();
    return w ? w->OverlapCircle(point, radius, mask, results) : 0;
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, LayerMask mask) {
    PhysicsWorld2D* w = ActiveWorld();
    // Null stands both for no collider at the point and for no running engine.
    return w ? w->OverlapPoint(point, mask) : nullptr;
}
