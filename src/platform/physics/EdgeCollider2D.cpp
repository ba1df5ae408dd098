/*
 * Keeps the polyline's points and, when shapes are built, hands a copy moved by the collider's
 * offset to the shape list as one chain.
 */
#include "platform/physics/EdgeCollider2D.h"

#include "platform/TypeRegistry.h"
#include "platform/physics/ShapeList.h"

SUNDOWN_REGISTER_COMPONENT(EdgeCollider2D);

void EdgeCollider2D::SetPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    GeometryChanged();
}

bool EdgeCollider2D::BuildShapes(ShapeList& out, std::string& error) const {
    std::vector<Vec2> shifted(points_.begin(), points_.end());
    // Only the copy moves, so repeated builds never add the offset twice.
    for (Vec2& p : shifted) p += offset();
    return out.AddChain(shifted, error);
}

void EdgeCollider2D::Describe(Fields& f) {
    Collider2D::Describe(f);
    f("points", points_);
}
