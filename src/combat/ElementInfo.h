#pragma once
// One thing a pickup gives: health points, stamina, or rounds of one ammunition type.
#include "combat/ElementType.h"
#include "combat/WeaponType.h"
#include "platform/Fields.h"

#include <string>

struct ElementInfo {
    std::string name;  // a label for authors
    int amount = 0;
    ElementType type = ElementType::Health;
    AmmoType ammoType = AmmoType::None;  // Ammo only: a weapon takes it only when its type matches

    void Describe(Fields& f) { f("name", name)("amount", amount)("type", type)("ammoType", ammoType); }
};
