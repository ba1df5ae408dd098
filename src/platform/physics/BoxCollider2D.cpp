/*
 * A box held as its full size and turned into a four-cornered polygon around the collider's
 * offset. BuildShapes repeats SetSize's check because Describe exposes size_ directly.
 */
#include "platform/physics/BoxCollider2D.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/ShapeList.h"

SUNDOWN_REGISTER_COMPONENT(BoxCollider2D);

void BoxCollider2D::SetSize(Vec2 size) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(size.x > 0 && size.y > 0) || !Mathf::IsFinite(size)) {
        Log::Error(
            fmt::format("BoxCollider2D size ({}, {}) must be positive and finite on both axes; keeping "
                        "({}, {}).",
                        size.x, size.y, size_.x, size_.y),
            &gameObject());
        return;
    }
    size_ = size;
    GeometryChanged();
}

bool BoxCollider2D::BuildShapes(ShapeList& out, std::string& error) const {
    if (!(size_.x > 0 && size_.y > 0) || !Mathf::IsFinite(size_)) {
        error = fmt::format("size ({}, {}) must be positive and finite on both axes", size_.x, size_.y);
        return false;
    }
    // Size (2, 1) at offset (3, 0) spans x 2 to 4 and y -0.5 to 0.5, counter-clockwise from the
    // lower left.
    const Vec2 h = size_ * 0.5f, o = offset();
    const Vec2 corners[4] = {
        {o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}};
    return out.AddPolygon(corners, error);
}

void BoxCollider2D::Describe(Fields& f) {
    Collider2D::Describe(f);
    f("size", size_);
}
