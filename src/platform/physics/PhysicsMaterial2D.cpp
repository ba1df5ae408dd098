/*
 * Registers the surface material asset and passes its two values to Fields.
 */
#include "platform/physics/PhysicsMaterial2D.h"

#include "platform/TypeRegistry.h"

SUNDOWN_REGISTER_ASSET(PhysicsMaterial2D);

void PhysicsMaterial2D::Describe(Fields& f) {
    f("friction", friction);
    f("bounciness", bounciness);
}
