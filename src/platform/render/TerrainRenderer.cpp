#include "platform/render/TerrainRenderer.h"

#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/render/DrawContext.h"

#include <algorithm>
#include <cmath>

SUNDOWN_REGISTER_COMPONENT(TerrainRenderer);

const std::vector<Vec2>& TerrainRenderer::LocalPoints(Vec2& offset) const {
    if (const EdgeCollider2D* edge = gameObject().GetComponent<EdgeCollider2D>()) {
        offset = edge->offset();
        return edge->points();
    }
    offset = {};
    return points;
}

void TerrainRenderer::WorldPolyline(std::vector<Vec2>& out) const {
    Vec2 offset;
    const std::vector<Vec2>& local = LocalPoints(offset);
    const DrawTransform m = DrawTransform::Of(transform());
    out.clear();
    for (Vec2 p : local) out.push_back(m.Apply(p + offset));
}

Bounds TerrainRenderer::bounds() const {
    Vec2 offset;
    const std::vector<Vec2>& local = LocalPoints(offset);
    const Vec3 pos = transform().position();
    if (local.size() < 2) return {pos, {}};
    const DrawTransform m = DrawTransform::Of(transform());
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (Vec2 p : local) {
        const Vec2 w = m.Apply(p + offset);
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
    }
    return Bounds::FromMinMax({lo.x, lo.y - std::max(depth, 0.0f), pos.z},
                              {hi.x, hi.y + rimThickness, pos.z});
}

void TerrainRenderer::Band(DrawContext& ctx, float from, float to, Color top, Color bottom, std::size_t i0,
                           std::size_t i1) {
    for (std::size_t i = i0; i < i1; ++i) {
        const Vec2 a = world_[i], b = world_[i + 1];
        // Bands hang straight down, so neighbouring quads meet without gaps or overlaps.
        ctx.FillQuad({a.x, a.y - from}, {b.x, b.y - from}, {b.x, b.y - to}, {a.x, a.y - to}, top, top, bottom,
                     bottom);
    }
}

void TerrainRenderer::Draw(DrawContext& ctx) {
    WorldPolyline(world_);
    const std::size_t n = world_.size();
    if (n < 2) return;
    // Only the segments in view.
    const float viewLo = ctx.view().min().x, viewHi = ctx.view().max().x;
    std::size_t i0 = 0, i1 = n - 1;
    while (i0 + 1 < n && std::max(world_[i0].x, world_[i0 + 1].x) < viewLo) ++i0;
    while (i1 > i0 && std::min(world_[i1].x, world_[i1 - 1].x) > viewHi) --i1;
    if (i0 >= i1) return;

    // Earth in flat layers that darken with depth (flat fills also draw fastest).
    const float d = std::max(depth, 0.5f);
    static constexpr float kLayers[] = {0, 1.2f, 2.6f, 4.2f};
    for (int k = 0; k < 4; ++k) {
        const float from = kLayers[k], to = k + 1 < 4 ? kLayers[k + 1] : d;
        if (from >= d) break;
        const Color c = Mathf::Lerp(fillColor, deepColor, k / 3.0f);
        Band(ctx, from, std::min(to, d), c, c, i0, i1);
    }
    if (strata) {
        for (int k = 1; k < 4; ++k) {
            const float y = kLayers[k];
            const Color line = Mathf::Lerp(fillColor, deepColor, (k - 0.5f) / 3.0f + 0.25f);
            if (y + 0.1f < d) Band(ctx, y - 0.04f, y + 0.04f, line, line, i0, i1);
        }
    }
    // Pebbles: placed by a hash of the segment, so they stay put as the view scrolls.
    const Color pebble = Mathf::Lerp(fillColor, deepColor, 0.7f);
    for (std::size_t i = i0; i < i1; ++i) {
        const Vec2 a = world_[i], b = world_[i + 1];
        const float len = Vec2::Distance(a, b);
        std::uint32_t h =
            static_cast<std::uint32_t>(std::lround(a.x * 7.0f)) * 2654435761u ^ static_cast<std::uint32_t>(i);
        for (float s = 0.7f; s < len; s += 1.3f) {
            h = h * 1664525u + 1013904223u;
            const float t = s / len, below = 0.35f + (h >> 24) / 255.0f * 1.6f;
            const Vec2 at = Mathf::Lerp(a, b, t) - Vec2{0, below};
            ctx.FillCircle(at, 0.04f + ((h >> 16) & 0xFF) / 255.0f * 0.06f, pebble, 8);
        }
    }
    // The lit rim: a strip along the surface, a thin dark line under it for definition.
    normals_.resize(n);
    for (std::size_t i = i0; i <= i1; ++i) {
        const Vec2 dIn = i > 0 ? (world_[i] - world_[i - 1]).Normalized() : Vec2{};
        const Vec2 dOut = i + 1 < n ? (world_[i + 1] - world_[i]).Normalized() : Vec2{};
        Vec2 dir = (dIn + dOut).Normalized();
        if (dir.SqrLength() == 0) dir = dOut.SqrLength() > 0 ? dOut : dIn;
        Vec2 nrm{-dir.y, dir.x};
        if (nrm.y < 0) nrm = -nrm;
        normals_[i] = nrm;
    }
    const float rim = std::max(rimThickness, 0.0f);
    const Color edge = Mathf::Lerp(rimColor, deepColor, 0.55f);
    for (std::size_t i = i0; i < i1; ++i) {
        const Vec2 a = world_[i], b = world_[i + 1], na = normals_[i], nb = normals_[i + 1];
        ctx.FillQuad(a - na * (rim + 0.05f), b - nb * (rim + 0.05f), b - nb * rim, a - na * rim, edge);
        ctx.FillQuad(a, b, b - nb * rim, a - na * rim, Mathf::Lerp(rimColor, Color::White(), 0.15f),
                     Mathf::Lerp(rimColor, Color::White(), 0.15f), rimColor, rimColor);
    }
}

void TerrainRenderer::Describe(Fields& f) {
    f("points", points);
    f("fillColor", fillColor);
    f("deepColor", deepColor);
    f("rimColor", rimColor);
    f("rimThickness", rimThickness);
    f("depth", depth);
    f("strata", strata);
    DescribeSorting(f);
}
