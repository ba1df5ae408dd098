#pragma once
// Ground drawn under a polyline: a filled body going down `depth` units (darkening with depth, with
// a few strata that follow the surface), a lit rim along the top edge and pebbles in the earth.
// The polyline is the EdgeCollider2D on the same object when there is one, so a level's ground is
// one list of points for both physics and looks; otherwise the renderer's own `points`. Points are
// local to the object and should run left to right.
//
// The top edge is anti-aliased. On SDL's software renderer the ground is painted into tiles of the
// screen's pixel grid (kept while the ground stays put; a ground that moves every frame is drawn
// as triangles): the earth is copied unblended and only the tiles along the surface blend, where
// filling the triangles would cost a pass over each one's bounding box.
#include "platform/render/Renderer.h"

#include <cmath>
#include <cstdint>
#include <vector>

class Image;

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

    static constexpr int kTile = 128;  // pixels a side
    // Tiles painted a frame for a step the camera's zoom came to (some 0.4 ms each).
    static constexpr int kTilesPerFrame = 4;

private:
    const std::vector<Vec2>& LocalPoints(Vec2& offset) const;
    // What the tiles show: a hash of the polyline in world units and of the look's fields.
    std::uint64_t Version() const;
    // The ground in tiles (false when they cannot be made: the caller draws triangles).
    bool DrawTiles(DrawContext& ctx, std::size_t i0, std::size_t i1);
    // Calls each(key, its pixels a unit, where it shows) for the tiles in view at a step of the
    // scale (1/kFineSteps octaves), until one returns false; false then (or when the view holds
    // too many tiles).
    template <typename Each>
    bool ForTiles(DrawContext& ctx, std::size_t i0, std::size_t i1, int step, Each&& each);
    static constexpr int kFineSteps = 2048;
    // Paints tile (tx, ty) of the pixel grid at `ppu` pixels a unit (pixel y down from world y 0).
    void PaintTile(Image& out, int tx, int ty, float ppu) const;
    void DrawTriangles(DrawContext& ctx, std::size_t i0, std::size_t i1);
    // The pebbles under segment i (centre, radius): placed by a hash of the segment, so they stay
    // put as the view scrolls.
    template <typename Each>
    void Pebbles(std::size_t i, Each&& each) const {
        const Vec2 a = world_[i], b = world_[i + 1];
        const float len = Vec2::Distance(a, b);
        std::uint32_t h =
            static_cast<std::uint32_t>(std::lround(a.x * 7.0f)) * 2654435761u ^ static_cast<std::uint32_t>(i);
        for (float s = 0.7f; s < len; s += 1.3f) {
            h = h * 1664525u + 1013904223u;
            const float below = 0.35f + (h >> 24) / 255.0f * 1.6f;
            each(Mathf::Lerp(a, b, s / len) - Vec2{0, below}, 0.04f + ((h >> 16) & 0xFF) / 255.0f * 0.06f);
        }
    }
    // Fills under the band from the surface shifted down by `from` to `to` units.
    void Band(DrawContext& ctx, float from, float to, Color top, Color bottom, std::size_t i0,
              std::size_t i1);

    std::vector<Vec2> world_;    // scratch: the polyline in world units
    std::vector<Vec2> normals_;  // scratch: upward joint normals
    std::uint64_t version_ = 0;  // of the last frame drawn
    int changedFrames_ = 0;      // frames in a row whose version differed from the one before
    // The step and version of the tiles drawn last (all of them made) while shown_; the step whose
    // tiles are being painted while coming_.
    int shownStep_ = 0, comingStep_ = 0;
    std::uint64_t shownVersion_ = 0;
    bool shown_ = false, coming_ = false;
};
