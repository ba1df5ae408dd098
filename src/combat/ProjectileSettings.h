#pragma once
// How a ranged weapon's projectiles behave in flight and on a trigger contact.
#include "platform/Fields.h"

struct ProjectileSettings {
    bool alignToDirection = false;  // turn along the velocity while flying
    bool isSticky = false;          // a trigger contact embeds the projectile in what it touched

    void Describe(Fields& f) { f("alignToDirection", alignToDirection)("isSticky", isSticky); }
};
