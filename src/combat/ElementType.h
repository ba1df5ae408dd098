/*
 * Pairs the pickup kinds with their text names, listed in enumerator order.
 */
#pragma once
// What a pickup restores.
#include "platform/Fields.h"

enum class ElementType { Health, Stamina, Ammo };
template <>
struct EnumNames<ElementType> {
    static constexpr std::string_view names[] = {"Health", "Stamina", "Ammo"};
};
