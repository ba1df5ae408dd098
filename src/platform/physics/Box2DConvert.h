#pragma once
// Conversions between the engine's types and Box2D's, shared by the parts of the physics world.
#include "platform/Math.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_math.h>

class Collider2D;

inline b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 V2(const b2Vec2& v) { return {v.x, v.y}; }

// The collider a fixture was made for (its user data); null for fixtures the engine did not make.
inline Collider2D* ColliderOf(const b2Fixture* f) {
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}
