#pragma once
#include "platform/Fields.h"

// The gestures the drag panel recognises: a quick swipe in one of four screen directions, or a tap.
enum class SwipeDirection { Up, Down, Left, Right, Tap };
template <>
struct EnumNames<SwipeDirection> {
    static constexpr std::string_view names[] = {"Up", "Down", "Left", "Right", "Tap"};
};
