#pragma once
#include "platform/Fields.h"

// The on-screen buttons of the rider.
enum class ButtonType { Forward, Backward, Jump, Dash };
template <>
struct EnumNames<ButtonType> {
    static constexpr std::string_view names[] = {"Forward", "Backward", "Jump", "Dash"};
};
