/*
 * Keeps a whole-number health count that starts at maxHealth, falls with each hit and is never
 * reset by a death.
 */
#include "combat/Dummy.h"

#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

SUNDOWN_REGISTER_COMPONENT(Dummy);

void Dummy::Start() { health = maxHealth; }

// Fractions of damage are dropped: 7.9 against 20 health leaves 13, and a hit of 0.9 takes
// nothing.
void Dummy::TakeDamage(float damageAmount, Transform* /*CollidedObject*/) {
    // Whole points, towards zero; the difference saturates instead of wrapping.
    const std::int64_t left = static_cast<std::int64_t>(health) - Mathf::TruncateToInt(damageAmount);
    health = static_cast<int>(std::clamp<std::int64_t>(left, INT_MIN, INT_MAX));
    Log::Infof("{} health {}", gameObject().name, health);
    if (health <= 0) OnDeath.Invoke();
}

void Dummy::Describe(Fields& f) {
    f("maxHealth", maxHealth)("OnDeath", OnDeath);
    f("health", health, FieldUse::State);
}
