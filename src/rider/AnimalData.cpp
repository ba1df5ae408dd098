/*
 * Registers the rider's tuning asset type and lists its two weapon references as fields.
 */
#include "rider/AnimalData.h"

#include "combat/Weapon.h"
#include "platform/TypeRegistry.h"

void AnimalAttackData::Describe(Fields& f) { f("rangeWeapon", rangeWeapon)("meleeWeapon", meleeWeapon); }

SUNDOWN_REGISTER_ASSET(AnimalData);
