#pragma once
// What kind of weapon an asset describes, and the ammunition it takes.
#include "platform/Fields.h"

enum class WeaponType { Melee, Range };
template <>
struct EnumNames<WeaponType> {
    static constexpr std::string_view names[] = {"Melee", "Range"};
};

enum class AmmoType { None, Arrows, Bullets };
template <>
struct EnumNames<AmmoType> {
    static constexpr std::string_view names[] = {"None", "Arrows", "Bullets"};
};
