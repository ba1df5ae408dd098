#include "platform/render/TerrainRenderer.h"

#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Image.h"
#include "platform/render/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

namespace {

constexpr float kLayers[] = {0, 1.2f, 2.6f, 4.2f};  // depths where the earth darkens a step
constexpr float kEdgeLine = 0.05f;                  // the dark line under the rim
constexpr float kStrataHalf = 0.04f;                // half a stratum line's thickness

std::uint64_t Mix(std::uint64_t h, float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 1099511628211ull;
}

}  // namespace

std::uint64_t TerrainRenderer::Version() const {
    std::uint64_t h = 14695981039346656037ull;
    for (Vec2 p : world_) h = Mix(Mix(h, p.x), p.y);
    for (const Color& c : {fillColor, deepColor, rimColor}) h = Mix(Mix(Mix(Mix(h, c.r), c.g), c.b), c.a);
    return Mix(Mix(Mix(h, rimThickness), depth), strata ? 1.0f : 0.0f);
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
    if (ctx.textures().scalesCopies()) {
        const std::uint64_t version = Version();
        changedFrames_ = version == version_ ? 0 : changedFrames_ + 1;
        version_ = version;
        if (changedFrames_ < 2 && DrawTiles(ctx, i0, i1)) return;
    }
    DrawTriangles(ctx, i0, i1);
}

template <typename Each>
bool TerrainRenderer::ForTiles(DrawContext& ctx, std::size_t i0, std::size_t i1, int step, Each&& each) {
    const DrawTransform& m = ctx.worldToPixel();
    const float ppu = m.x.x;
    const float tilePpu = std::exp2(step / static_cast<float>(kFineSteps));
    const float tileUnits = kTile / tilePpu;
    const float d = std::max(depth, 0.5f);
    const Bounds& view = ctx.view();
    const float x0 = std::max(view.min().x, world_[i0].x), x1 = std::min(view.max().x, world_[i1].x);
    if (!(x1 > x0)) return true;
    const int rowLo = static_cast<int>(std::floor(-view.max().y / tileUnits));
    const int rowHi = static_cast<int>(std::floor(-view.min().y / tileUnits));
    const int colLo = static_cast<int>(std::floor(x0 / tileUnits));
    const int colHi = static_cast<int>(std::floor(x1 / tileUnits));
    if (colHi - colLo > 4096 || rowHi - rowLo > 4096) return false;
    std::size_t seg = i0;
    for (int tx = colLo; tx <= colHi; ++tx) {
        // The surface's extent over this column of tiles bounds the rows worth a tile.
        const float cx0 = tx * tileUnits, cx1 = cx0 + tileUnits;
        while (seg < i1 && world_[seg + 1].x < cx0) ++seg;
        float top = -1e30f, bottom = 1e30f;
        for (std::size_t i = seg; i <= i1 && (i == seg || world_[i - 1].x <= cx1); ++i) {
            top = std::max(top, world_[i].y);
            bottom = std::min(bottom, world_[i].y);
        }
        const int first = std::max(rowLo, static_cast<int>(std::floor(-(top + 2 / tilePpu) / tileUnits)));
        const int last = std::min(rowHi, static_cast<int>(std::floor(-(bottom - d) / tileUnits)));
        const int left = static_cast<int>(std::lround(m.origin.x + ppu * cx0));
        const int right = static_cast<int>(std::lround(m.origin.x + ppu * cx1));
        for (int ty = first; ty <= last; ++ty) {
            const int up = static_cast<int>(std::lround(m.origin.y + ppu * (ty * tileUnits)));
            const int down = static_cast<int>(std::lround(m.origin.y + ppu * ((ty + 1) * tileUnits)));
            if (!each(TextureCache::TileKey{reinterpret_cast<std::uintptr_t>(this), version_, tx, ty, step},
                      tilePpu, SDL_Rect{left, up, right - left, down - up}))
                return false;
        }
    }
    return true;
}

bool TerrainRenderer::DrawTiles(DrawContext& ctx, std::size_t i0, std::size_t i1) {
    const DrawTransform& m = ctx.worldToPixel();
    // Tiles are the screen's pixel grid: an upright, unmirrored view only.
    if (m.x.y != 0 || m.y.x != 0 || !(m.x.x > 0) || m.y.y != -m.x.x) return false;
    for (std::size_t i = 0; i + 1 < world_.size(); ++i)
        if (!(world_[i + 1].x >= world_[i].x)) return false;  // painted column by column, left to right
    // Painted at a step of the scale (as sprite copies are), stretched the last pixel or so; a
    // scale that holds (a camera at rest) gets tiles at a step fine enough to need no stretch.
    const float octaves = std::clamp(std::log2(m.x.x), -16.0f, 16.0f);
    const int fine = static_cast<int>(std::lround(octaves * kFineSteps));
    TextureCache& textures = ctx.textures();
    const bool holds = textures.Held(reinterpret_cast<std::uintptr_t>(this) * 31 ^
                                     static_cast<std::uint64_t>(static_cast<std::uint32_t>(fine)));
    constexpr int kCoarse = TextureCache::kStepsPerOctave;
    const int wanted =
        holds ? fine : static_cast<int>(std::lround(octaves * kCoarse)) * (kFineSteps / kCoarse);
    auto paint = [this](int tx, int ty, float tilePpu) {
        return [this, tx, ty, tilePpu](Image& img) { PaintTile(img, tx, ty, tilePpu); };
    };
    // A new step's tiles are painted a few a frame while the step drawn last is drawn stretched (as
    // a zooming camera's tiles are), so that no frame pays for a whole screen of them at once. The
    // step being painted is seen through before the next is begun, so a zoom that goes on still
    // gets closer steps every few frames.
    int step = wanted;
    if (shown_ && shownVersion_ == version_ && shownStep_ != wanted) {
        if (!coming_ || comingStep_ == shownStep_) comingStep_ = wanted;
        int budget = kTilesPerFrame;
        const bool ready = ForTiles(
            ctx, i0, i1, comingStep_, [&](const TextureCache::TileKey& key, float tilePpu, const SDL_Rect&) {
                if (textures.HasTile(key)) return true;
                if (budget == 0) return false;
                --budget;
                return textures.GetTile(key, kTile, kTile, paint(key.x, key.y, tilePpu)) != nullptr;
            });
        step = ready ? comingStep_ : shownStep_;
        coming_ = !ready;
        if (ready) textures.DropTiles(reinterpret_cast<std::uintptr_t>(this), version_, shownStep_);
    } else {
        coming_ = false;
    }
    ctx.batch().Flush();
    shown_ =
        ForTiles(ctx, i0, i1, step, [&](const TextureCache::TileKey& key, float tilePpu, const SDL_Rect& to) {
            const TextureCache::Scaled* tile =
                textures.GetTile(key, kTile, kTile, paint(key.x, key.y, tilePpu));
            if (tile) textures.DrawCopy(*tile, to, {255, 255, 255, 255});
            return tile != nullptr;
        });
    shownStep_ = step;
    shownVersion_ = version_;
    return shown_;
}

void TerrainRenderer::PaintTile(Image& out, int tx, int ty, float ppu) const {
    const int size = std::min({out.width(), out.height(), kTile});
    const std::size_t n = world_.size();
    const float d = std::max(depth, 0.5f), rim = std::max(rimThickness, 0.0f), pixel = 1 / ppu;
    Rgba8 layer[4], line[4];
    for (int k = 0; k < 4; ++k) {
        layer[k] = Rgba8::From(Mathf::Lerp(fillColor, deepColor, k / 3.0f));
        line[k] = Rgba8::From(Mathf::Lerp(fillColor, deepColor, (k - 0.5f) / 3.0f + 0.25f));
    }
    const Color rimTop = Mathf::Lerp(rimColor, Color::White(), 0.15f);
    const Color edgeColor = Mathf::Lerp(rimColor, deepColor, 0.55f);
    // Per column: the surface's height and the cosine of its slope (0: no ground in this column).
    float surface[kTile], slope[kTile];
    auto worldX = [&](int x) { return (static_cast<float>(tx) * size + x + 0.5f) * pixel; };
    auto worldY = [&](int y) { return -(static_cast<float>(ty) * size + y + 0.5f) * pixel; };
    Rgba8* px = out.pixels().data();
    std::size_t seg = 0;
    for (int x = 0; x < size; ++x) {
        slope[x] = 0;
        const float wx = worldX(x);
        while (seg + 2 < n && world_[seg + 1].x < wx) ++seg;
        const Vec2 a = world_[seg], b = world_[seg + 1];
        if (wx < a.x || wx > b.x || !(b.x > a.x)) continue;
        const float s = a.y + (wx - a.x) / (b.x - a.x) * (b.y - a.y);
        const float cosine = (b.x - a.x) / Vec2::Distance(a, b);
        surface[x] = s;
        slope[x] = cosine;
        for (int y = 0; y < size; ++y) {
            const float v = s - worldY(y);  // depth under the surface, straight down
            const float p = v * cosine;     // and across the surface
            if (v > d + pixel) break;
            // The top edge covers its pixels in part: anti-aliased over one pixel; so does the bottom.
            const float cover =
                std::clamp(p * ppu + 0.5f, 0.0f, 1.0f) * std::clamp((d - v) * ppu + 0.5f, 0.0f, 1.0f);
            if (cover <= 0) continue;
            const int k = v < kLayers[1] ? 0 : v < kLayers[2] ? 1 : v < kLayers[3] ? 2 : 3;
            Rgba8 c = layer[k];
            if (strata)
                for (int j = 1; j < 4; ++j)
                    if (kLayers[j] + 0.1f < d && std::abs(v - kLayers[j]) < kStrataHalf) c = line[j];
            if (p < rim + kEdgeLine + pixel) {
                // The rim's gradient, the dark line and the earth, each edge shared out by cover.
                const Color lit = Mathf::Lerp(rimTop, rimColor, rim > 0 ? p / rim : 1.0f);
                const Color under = Mathf::Lerp(lit, edgeColor, (p - rim) * ppu + 0.5f);
                c = Rgba8::From(Mathf::Lerp(under, c.ToColor(), (p - rim - kEdgeLine) * ppu + 0.5f));
            }
            c.a = static_cast<std::uint8_t>(std::lround(c.a * cover));
            px[static_cast<std::size_t>(y) * out.width() + x] = c;
        }
    }
    // Pebbles, in the earth under the rim.
    const Rgba8 pebble = Rgba8::From(Mathf::Lerp(fillColor, deepColor, 0.7f));
    const float left = worldX(0) - 0.2f, right = worldX(size - 1) + 0.2f;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (world_[i + 1].x < left || world_[i].x > right) continue;
        Pebbles(i, [&](Vec2 at, float r) {
            const int px0 = std::max(0, static_cast<int>(std::floor((at.x - r) * ppu)) - tx * size);
            const int px1 = std::min(size - 1, static_cast<int>(std::ceil((at.x + r) * ppu)) - tx * size);
            const int py0 = std::max(0, static_cast<int>(std::floor(-(at.y + r) * ppu)) - ty * size);
            const int py1 = std::min(size - 1, static_cast<int>(std::ceil(-(at.y - r) * ppu)) - ty * size);
            for (int y = py0; y <= py1; ++y)
                for (int x = px0; x <= px1; ++x) {
                    if (slope[x] <= 0) continue;
                    const float v = surface[x] - worldY(y);
                    if (v * slope[x] < rim + kEdgeLine || v > d) continue;  // the rim lies over pebbles
                    const float dist = Vec2::Distance({worldX(x), worldY(y)}, at) * ppu;
                    const float cover = std::clamp(r * ppu - dist + 0.5f, 0.0f, 1.0f);
                    if (cover <= 0) continue;
                    Rgba8& dst = px[static_cast<std::size_t>(y) * out.width() + x];
                    auto mix = [cover](std::uint8_t from, std::uint8_t to) {
                        return static_cast<std::uint8_t>(std::lround(from + (to - from) * cover));
                    };
                    dst = {mix(dst.r, pebble.r), mix(dst.g, pebble.g), mix(dst.b, pebble.b), dst.a};
                }
        });
    }
}

void TerrainRenderer::DrawTriangles(DrawContext& ctx, std::size_t i0, std::size_t i1) {
    const std::size_t n = world_.size();
    // Earth in flat layers that darken with depth (flat fills also draw fastest).
    const float d = std::max(depth, 0.5f);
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
            if (y + 0.1f < d) Band(ctx, y - kStrataHalf, y + kStrataHalf, line, line, i0, i1);
        }
    }
    // Pebbles.
    const Color pebble = Mathf::Lerp(fillColor, deepColor, 0.7f);
    for (std::size_t i = i0; i < i1; ++i)
        Pebbles(i, [&](Vec2 at, float r) { ctx.FillCircle(at, r, pebble, 8); });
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
    const Color top = Mathf::Lerp(rimColor, Color::White(), 0.15f);
    // The GPU renderers blend for free: a pixel-wide fringe fading out above the surface smooths
    // its edge. (Blended triangles cost SDL's software renderer a temporary surface each.)
    const bool fringe = !ctx.textures().scalesCopies();
    const float pixel = 1 / ctx.pixelsPerUnit();
    const Color clear{top.r, top.g, top.b, 0};
    for (std::size_t i = i0; i < i1; ++i) {
        const Vec2 a = world_[i], b = world_[i + 1], na = normals_[i], nb = normals_[i + 1];
        ctx.FillQuad(a - na * (rim + kEdgeLine), b - nb * (rim + kEdgeLine), b - nb * rim, a - na * rim,
                     edge);
        ctx.FillQuad(a, b, b - nb * rim, a - na * rim, top, top, rimColor, rimColor);
        if (fringe) ctx.FillQuad(a + na * pixel, b + nb * pixel, b, a, clear, clear, top, top);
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
