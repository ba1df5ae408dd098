#pragma once
// An open polyline (terrain). Both sides collide, and bodies slide across the joints between
// segments without catching on them.
#include "platform/physics/Collider2D.h"

#include <vector>

class EdgeCollider2D : public Collider2D {
    SUNDOWN_COMPONENT(EdgeCollider2D)
public:
    const std::vector<Vec2>& points() const { return points_; }
    void SetPoints(std::vector<Vec2> points);  // at least 2, neighbours not on top of each other

    void Describe(Fields& f) override;

protected:
    bool BuildShapes(ShapeList& out, std::string& error) const override;

private:
    std::vector<Vec2> points_{{-0.5f, 0.0f}, {0.5f, 0.0f}};
};
