#pragma once
// Surface values shared by colliders (content asset). A collider with a material takes its friction
// and bounciness from it instead of its own fields.
#include "platform/DataAsset.h"

class PhysicsMaterial2D : public DataAsset {
    SUNDOWN_ASSET(PhysicsMaterial2D)
public:
    float friction = 0.4f;
    float bounciness = 0.0f;  // restitution, 0..1
    void Describe(Fields& f) override;
};
