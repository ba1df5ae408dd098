#pragma once
// A named picture with its placement: size in pixels, pivot (0..1 from the bottom-left; the point
// that sits at the object's position) and pixels per world unit. `border` marks the edges that a
// nine-slice draw keeps unstretched (UI panels and buttons).
#include "platform/Math.h"

#include <string>

struct SpriteBorder {
    int left = 0, right = 0, top = 0, bottom = 0;  // pixels
    bool empty() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
};

struct Sprite {
    int id = -1;  // index in the sprite library
    std::string name;
    int width = 0, height = 0;
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    SpriteBorder border;

    Vec2 worldSize() const { return {width / pixelsPerUnit, height / pixelsPerUnit}; }
};
