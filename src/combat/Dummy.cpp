#include "combat/Dummy.h"

#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

SUNDOWN_REGISTER_COMPONENT(Dummy);

void Dummy::Start() { health = maxHealth; }

void Dummy::TakeDamage(float damageAmount, Transform* /*CollidedObject*/) {
    // Whole points, towards zero; NaN deals nothing and the sum saturates instead of wrapping.
    const float d = std::isnan(damageAmount) ? 0.0f : std::trunc(damageAmount);
    const double left = static_cast<double>(health) - static_cast<double>(d);
    health = static_cast<int>(std::clamp(left, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    Log::Infof("{} health {}", gameObject().name, health);
    if (health <= 0) OnDeath.Invoke();
}

void Dummy::Describe(Fields& f) {
    f("maxHealth", maxHealth)("OnDeath", OnDeath);
    f("health", health, FieldUse::State);
}
