#pragma once
// Something drawn in a UI rectangle. Graphics are what pointers hit: the topmost enabled graphic
// under a pointer whose raycastTarget is set (and whose canvas groups block raycasts) is the UI
// object under it. A graphic at alpha 0 still catches pointers, so an invisible panel can take
// input.
#include "platform/Component.h"
#include "platform/Math.h"

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    void Describe(Fields& f) override;
};
