#include "platform/render/DrawContext.h"

#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextureCache.h"

DrawContext::DrawContext(SDL_Renderer* renderer, GeometryBatch& batch, TextureCache& textures,
                         const Camera& camera, int width, int height)
    : renderer_(renderer),
      batch_(&batch),
      textures_(&textures),
      camera_(&camera),
      width_(width),
      height_(height),
      ppu_(camera.PixelsPerUnit(height)) {
    const Transform& t = camera.transform();
    const Vec2 eye = t.position().xy();
    const float a = -t.rotation() * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    // pixel = centre + R(-angle) (p - eye) * ppu, with y flipped for SDL.
    const Vec2 x{c * ppu_, -s * ppu_}, y{-s * ppu_, -c * ppu_};
    const Vec2 centre{width * 0.5f, height * 0.5f};
    worldToPixel_ = {centre - x * eye.x - y * eye.y, x, y};
    // The view is a (possibly turned) rectangle; bound it by its circumscribed box.
    const float hw = camera.HalfWidth(width, height), hh = camera.orthographicSize;
    const float ex = std::abs(c) * hw + std::abs(s) * hh, ey = std::abs(s) * hw + std::abs(c) * hh;
    view_ = {{eye.x, eye.y, 0}, {ex, ey, 1e9f}};
}

SDL_Color DrawContext::ToSdl(Color c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

SDL_Texture* DrawContext::Texture(const Sprite& sprite) { return textures_->Get(sprite); }

void DrawContext::DrawSprite(const Sprite& sprite, const DrawTransform& localToWorld, Color tint, bool flipX,
                             bool flipY) {
    SDL_Texture* tex = Texture(sprite);
    if (!tex || tint.a <= 0) return;
    const Vec2 size = sprite.worldSize();
    const Vec2 lo{-sprite.pivot.x * size.x, -sprite.pivot.y * size.y};
    const Vec2 hi = lo + size;
    const DrawTransform m = worldToPixel_ * localToWorld;
    const SDL_Color col = ToSdl(tint);
    if (m.x.y == 0 && m.y.x == 0) {
        // Not turned: a plain (scaled, maybe mirrored) copy, which SDL's software renderer blits
        // far faster than two textured triangles.
        const Vec2 a = m.Apply(lo), b = m.Apply(hi);
        const SDL_FRect dst{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
        int flip = SDL_FLIP_NONE;
        if ((m.x.x < 0) != flipX) flip |= SDL_FLIP_HORIZONTAL;
        if ((m.y.y > 0) != flipY)
            flip |= SDL_FLIP_VERTICAL;  // pixel y runs down: a sprite upright has y.y < 0
        batch_->Flush();
        // An opaque sprite drawn opaque (a sky, a backdrop wall) is copied, not blended: the same
        // pixels at a fraction of the software renderer's cost.
        const bool copy = col.a == 255 && textures_->Opaque(sprite);
        if (copy) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(tex, col.a);
        SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        if (copy) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        return;
    }
    float u0 = 0, u1 = 1, v0 = 1, v1 = 0;  // v runs down the texture; local y runs up
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    auto vert = [&](Vec2 p, float u, float v) {
        const Vec2 q = m.Apply(p);
        return SDL_Vertex{{q.x, q.y}, col, {u, v}};
    };
    batch_->AddQuad(tex, vert(lo, u0, v0), vert({hi.x, lo.y}, u1, v0), vert(hi, u1, v1),
                    vert({lo.x, hi.y}, u0, v1));
}

void DrawContext::FillQuad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color ca, Color cb, Color cc, Color cd) {
    auto vert = [&](Vec2 p, Color col) {
        const Vec2 q = worldToPixel_.Apply(p);
        return SDL_Vertex{{q.x, q.y}, ToSdl(col), {0, 0}};
    };
    batch_->AddQuad(nullptr, vert(a, ca), vert(b, cb), vert(c, cc), vert(d, cd));
}

void DrawContext::FillCircle(Vec2 center, float radius, Color color, int segments) {
    segments = std::clamp(segments, 3, 64);
    SDL_Vertex v[65];
    int idx[64 * 3];
    const SDL_Color col = ToSdl(color);
    const Vec2 c = worldToPixel_.Apply(center);
    v[0] = {{c.x, c.y}, col, {0, 0}};
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * kPi * i / segments;
        const Vec2 p = worldToPixel_.Apply(center + Vec2{std::cos(a), std::sin(a)} * radius);
        v[i + 1] = {{p.x, p.y}, col, {0, 0}};
        idx[i * 3] = 0;
        idx[i * 3 + 1] = i + 1;
        idx[i * 3 + 2] = (i + 1) % segments + 1;
    }
    batch_->Add(nullptr, v, segments + 1, idx, segments * 3);
}
