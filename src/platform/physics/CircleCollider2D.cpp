/*
 * Supplies one circle, from a local offset and a radius, as a collider's shape.
 */
#include "platform/physics/CircleCollider2D.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/ShapeList.h"

SUNDOWN_REGISTER_COMPONENT(CircleCollider2D);

void CircleCollider2D::SetRadius(float radius) {
    // Negating the comparison refuses NaN as well, which fails every ordering test; infinity needs
    // the second test.
    if (!(radius > 0) || !std::isfinite(radius)) {
        Log::Error(fmt::format("CircleCollider2D radius {} must be positive and finite; keeping {}.", radius,
                               radius_),
                   &gameObject());
        return;
    }
    radius_ = radius;
    GeometryChanged();
}

bool CircleCollider2D::BuildShapes(ShapeList& out, std::string& error) const {
    // Checked again because Describe hands radius_ itself to Fields, past SetRadius's check.
    if (!(radius_ > 0) || !std::isfinite(radius_)) {
        error = fmt::format("radius {} must be positive and finite", radius_);
        return false;
    }
    return out.AddCircle(offset(), radius_, error);
}

void CircleCollider2D::Describe(Fields& f) {
    Collider2D::Describe(f);
    f("radius", radius_);
}
