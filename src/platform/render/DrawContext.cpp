#include "platform/render/DrawContext.h"

#include "platform/render/Camera.h"
#include "platform/render/Painter.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/TextureCache.h"

namespace {

// A white disc one unit across, anti-aliased: see FillCircle.
constexpr const char* kDisc = "disc";

void RegisterDisc(SpriteLibrary& lib) {
    lib.Define({kDisc, 64, 64, {0.5f, 0.5f}, 64, {}, [](Painter& p) {
                    p.Fill(Shape::Circle({0, 0}, 0.5f - p.pixel()), Color::White());
                }});
}

}  // namespace

SUNDOWN_REGISTER_SPRITES(RegisterDisc);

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
    // Screen pixels per sprite pixel along the sprite's own axes.
    const float scaleX = m.x.Length() / sprite.pixelsPerUnit, scaleY = m.y.Length() / sprite.pixelsPerUnit;
    bool turned = m.x.y != 0 || m.y.x != 0;
    // The software renderer draws turned sprites from copies turned in steps (below); a sprite
    // turned less than a step (a camera's slight roll) is drawn as an upright one.
    float angle = 0;
    bool yDown = false, sheared = false;
    if (turned && textures_->scalesCopies() && m.x.SqrLength() > 0 && m.y.SqrLength() > 0) {
        angle = std::atan2(m.x.y, m.x.x);
        const Vec2 up{std::sin(angle), -std::cos(angle)};  // local y on screen when not mirrored
        const float along = (m.y.x * up.x + m.y.y * up.y) / m.y.Length();
        sheared = std::abs(along) < 0.999f;
        yDown = along < 0;
        if (!sheared && textures_->TurnStep(sprite, scaleX, scaleY, angle) == 0) turned = false;
    }
    if (!turned) {
        // Not turned: a plain (scaled, maybe mirrored) copy, which SDL's software renderer blits
        // far faster than two textured triangles.
        const Vec2 a = m.Apply(lo), b = m.Apply(hi);
        const bool mirrorX = (m.x.x < 0) != flipX;
        const bool mirrorY = (m.y.y > 0) != flipY;  // pixel y runs down: a sprite upright has y.y < 0
        batch_->Flush();
        // Whole pixels, edges rounded: sprites laid side by side (a repeating backdrop) meet
        // without a seam, and a copy at its own size is a plain blit.
        const int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
        const int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
        const int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
        const int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
        const TextureCache::Scaled* scaled = textures_->GetScaled(
            sprite, scaleX, scaleY, mirrorX, mirrorY, TextureCache::kStepsPerOctave, {x1 - x0, y1 - y0});
        if (scaled) {
            textures_->DrawCopy(*scaled, {x0, y0, x1 - x0, y1 - y0}, col);
            return;
        }
        // An opaque sprite drawn opaque (a sky, a backdrop wall) is copied, not blended: the same
        // pixels at a fraction of the software renderer's cost.
        const bool copy = col.a == 255 && textures_->Opaque(sprite);
        if (copy) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(tex, col.a);
        const SDL_FRect dst{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
        int flip = SDL_FLIP_NONE;
        if (mirrorX) flip |= SDL_FLIP_HORIZONTAL;
        if (mirrorY) flip |= SDL_FLIP_VERTICAL;
        SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        if (copy) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        return;
    }
    // Turned, on the software renderer: a copy turned to about this angle (a rotation with a scale
    // on each axis and maybe a mirror; a sheared sprite keeps the triangles). That renderer
    // divides twice per pixel of a textured triangle's bounding box; a blit is many times cheaper.
    const TextureCache::Scaled* t = nullptr;
    if (textures_->scalesCopies() && !sheared && m.x.SqrLength() > 0 && m.y.SqrLength() > 0)
        t = textures_->GetTurned(sprite, scaleX, scaleY, flipX, flipY != yDown, yDown, angle);
    if (t) {
        batch_->Flush();
        // The copy's scale is a step off this one: stretched the rest of the way.
        const float k = 0.5f * (scaleX + scaleY) / t->scale;
        const int x = static_cast<int>(std::lround(m.origin.x + t->offsetX * k));
        const int y = static_cast<int>(std::lround(m.origin.y + t->offsetY * k));
        const int w = static_cast<int>(std::lround(t->width * k));
        const int h = static_cast<int>(std::lround(t->height * k));
        textures_->DrawCopy(*t, {x, y, w, h}, col);
        return;
    }
    // Turned: two textured triangles, from a copy near the on-screen size where there is one (the
    // software renderer samples the nearest texel, which from a much larger texture shimmers); the
    // triangles resample it anyway, so coarse steps do.
    const TextureCache::Scaled* scaled = textures_->GetScaled(sprite, scaleX, scaleY, false, false, 4);
    if (SDL_Texture* copy = scaled ? textures_->Texture(*scaled) : nullptr) {
        tex = copy;
        // The triangles carry the tint; the copy may have been left tinted by a straight copy.
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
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
    // A see-through circle (a dust puff) costs SDL's software renderer a temporary surface for each
    // blended triangle; a tinted copy of the disc costs it none.
    if (color.a < 1 && textures_->scalesCopies()) {
        static const Sprite* disc = SpriteLibrary::Instance().TryFind(kDisc);
        if (disc) {
            DrawSprite(*disc, {center, {2 * radius, 0}, {0, 2 * radius}}, color);
            return;
        }
    }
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
