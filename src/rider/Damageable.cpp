#include "rider/Damageable.h"

#include "platform/Fields.h"
#include "platform/TypeRegistry.h"

int Damageable::DamageAmount() {
    if (!singleUse) return damageAmount;
    if (once) return 0;
    once = true;
    return damageAmount;
}

void Damageable::Describe(Fields& f) {
    f("damageAmount", damageAmount)("singleUse", singleUse);
    f("once", once, FieldUse::State);
    // DamageAmount is deliberately not published as a property: reading it spends the hazard, and
    // the dump must not.
}

SUNDOWN_REGISTER_COMPONENT(Damageable);
