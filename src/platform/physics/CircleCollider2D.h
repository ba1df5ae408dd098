#pragma once
// A circle of `radius` centred on `offset`; the radius scales with the larger of the x and y scales.
#include "platform/physics/Collider2D.h"

class CircleCollider2D : public Collider2D {
    SUNDOWN_COMPONENT(CircleCollider2D)
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);  // > 0 and finite

    void Describe(Fields& f) override;

protected:
    bool BuildShapes(ShapeList& out, std::string& error) const override;

private:
    float radius_ = 0.5f;
};
