#pragma once
// A box of `size` centred on `offset` in its object's local space.
#include "platform/physics/Collider2D.h"

class BoxCollider2D : public Collider2D {
    SUNDOWN_COMPONENT(BoxCollider2D)
public:
    Vec2 size() const { return size_; }
    void SetSize(Vec2 size);  // both sides > 0 and finite

    void Describe(Fields& f) override;

protected:
    bool BuildShapes(ShapeList& out, std::string& error) const override;

private:
    Vec2 size_{1, 1};
};
