#pragma once
// Ground drawn under a polyline: a filled body going down `depth` units (darkening with depth, with
// a few strata that follow the surface), a lit rim along the top edge and pebbles in the earth.
// The polyline is the EdgeCollider2D on the same object when there is one, so a level's ground is
// one list of points for both physics and looks; otherwise the renderer's own `points`. Points are
// local to the object and should run left to right.
#include "platform/render/Renderer.h"

#include <vector>

class TerrainRenderer : public Renderer {
    SUNDOWN_COMPONENT(TerrainRenderer)

    std::vector<Vec2> points;  // used when the object has no EdgeCollider2D
    Color fillColor = Color::Hex(0x9C6B3F);
    Color deepColor = Color::Hex(0x6E4526);
    Color rimColor = Color::Hex(0xC68E52);
    float rimThickness = 0.15f;
    float depth = 30;
    bool strata = true;

    // The polyline in world units (collider points plus its offset, through the transform).
    void WorldPolyline(std::vector<Vec2>& out) const;

    Bounds bounds() const override;
    void Draw(DrawContext& context) override;
    void Describe(Fields& f) override;

private:
    const std::vector<Vec2>& LocalPoints(Vec2& offset) const;
    // Fills under the band from the surface shifted down by `from` to `to` units.
    void Band(DrawContext& ctx, float from, float to, Color top, Color bottom, std::size_t i0,
              std::size_t i1);

    std::vector<Vec2> world_;    // scratch: the polyline in world units
    std::vector<Vec2> normals_;  // scratch: upward joint normals
};
