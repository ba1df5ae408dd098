/*
 * Supplies a collider's geometry as a list of convex pieces. The setters store the points and
 * report the change; BuildShapes later adds one polygon per piece to a ShapeList, or refuses the
 * collider with a reason.
 */
#include "platform/physics/PolygonCollider2D.h"

#include "platform/TypeRegistry.h"
#include "platform/physics/ShapeList.h"

#include <fmt/format.h>

SUNDOWN_REGISTER_COMPONENT(PolygonCollider2D);

void PolygonCollider2D::SetPieces(std::vector<std::vector<Vec2>> pieces) {
    // Checked when the shapes are built, where the transform is known too.
    pieces_ = std::move(pieces);
    GeometryChanged();
}

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) { SetPieces({std::move(points)}); }

bool PolygonCollider2D::BuildShapes(ShapeList& out, std::string& error) const {
    if (pieces_.empty()) {
        error = "it has no pieces";
        return false;
    }
    std::vector<Vec2> shifted;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        shifted.assign(pieces_[i].begin(), pieces_[i].end());
        // The offset goes onto a copy, so a rebuild starts from the unshifted points again and
        // never adds it twice.
        for (Vec2& p : shifted) p += offset();
        std::string why;
        if (!out.AddPolygon(shifted, why)) {
            // Pieces count from 0: a bad second piece is reported as "piece 1", with the first
            // already in the list.
            error = fmt::format("piece {}: {}", i, why);
            return false;
        }
    }
    return true;
}

void PolygonCollider2D::Describe(Fields& f) {
    Collider2D::Describe(f);
    f("pieces", pieces_);
}
