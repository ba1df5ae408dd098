#pragma once
// One or more convex pieces (3 to 8 points each, either winding), shifted by `offset`.
#include "platform/physics/Collider2D.h"

#include <vector>

class PolygonCollider2D : public Collider2D {
    SUNDOWN_COMPONENT(PolygonCollider2D)
public:
    static constexpr int kMaxPoints = 8;  // Box2D's limit for one convex piece

    const std::vector<std::vector<Vec2>>& pieces() const { return pieces_; }
    void SetPieces(std::vector<std::vector<Vec2>> pieces);
    void SetPoints(std::vector<Vec2> points);  // a single piece

    void Describe(Fields& f) override;

protected:
    bool BuildShapes(ShapeList& out, std::string& error) const override;

private:
    std::vector<std::vector<Vec2>> pieces_{{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}};
};
