#include "platform/render/UiRenderer.h"

#include "platform/render/DrawContext.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/TextureCache.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

#include <algorithm>
#include <cmath>

UiRenderer::UiRenderer(SDL_Renderer* renderer, TextureCache& textures)
    : renderer_(renderer), textures_(&textures), text_(renderer) {}

SDL_FRect UiRenderer::ToSdl(const UiRect& r) const {
    return {r.min.x, static_cast<float>(height_) - r.min.y - r.size.y, r.size.x, r.size.y};
}

void UiRenderer::Draw(GeometryBatch& batch, int width, int height) {
    batch_ = &batch;
    width_ = width;
    height_ = height;
    drawn_ = 0;
    Canvas::InDrawOrder(canvases_);
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled()) continue;
        c->Walk([this](const UiNode& node) { DrawNode(node); });
    }
    batch.Flush();
    Clip(nullptr);
    text_.EndFrame();
}

void UiRenderer::DrawNode(const UiNode& node) {
    if (node.alpha <= 0) return;
    Color tint{1, 1, 1, Mathf::Clamp01(node.alpha)};
    // A control's state tints the graphic on its own object.
    if (const Selectable* s = node.object->GetComponent<Selectable>(); s && s->enabled()) {
        Color t = s->CurrentTint();
        tint = tint * t;
    }
    if (const UiImage* img = node.object->GetComponent<UiImage>(); img && img->enabled())
        DrawImage(*img, node, tint);
    if (const Text* txt = node.object->GetComponent<Text>(); txt && txt->enabled())
        DrawText(*txt, node, tint);
}

void UiRenderer::Clip(const UiRect* rect) {
    if (!rect && !clipped_) return;
    batch_->Flush();
    if (rect) {
        const SDL_FRect f = ToSdl(*rect);
        const SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)),
                         static_cast<int>(std::ceil(f.x + f.w) - std::floor(f.x)),
                         static_cast<int>(std::ceil(f.y + f.h) - std::floor(f.y))};
        SDL_RenderSetClipRect(renderer_, &r);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    clipped_ = rect != nullptr;
}

void UiRenderer::DrawImage(const UiImage& image, const UiNode& node, Color tint) {
    const Color c = image.color * tint;
    if (c.a <= 0) return;
    const UiRect full = node.screenRect;
    const UiRect filled = image.FilledRect(full);
    if (filled.size.x <= 0 || filled.size.y <= 0) return;
    const SDL_Color col = DrawContext::ToSdl(c);
    const Sprite* sprite = image.sprite.empty() ? nullptr : SpriteLibrary::Instance().Find(image.sprite);
    const bool cut = !(filled == full);
    if (!sprite) {
        // A plain rectangle: the filled part is simply a smaller rectangle.
        const SDL_FRect r = ToSdl(filled);
        const SDL_Vertex a{{r.x, r.y}, col, {0, 0}}, b{{r.x + r.w, r.y}, col, {0, 0}},
            d{{r.x + r.w, r.y + r.h}, col, {0, 0}}, e{{r.x, r.y + r.h}, col, {0, 0}};
        batch_->AddQuad(nullptr, a, b, d, e);
        ++drawn_;
        return;
    }
    // A sprite keeps its look and is cut at the fill line.
    if (cut) Clip(&filled);
    DrawSprite(*sprite, full, std::abs(node.space.scale.y), col);
    if (cut) Clip(nullptr);
    ++drawn_;
}

void UiRenderer::DrawSprite(const Sprite& sprite, const UiRect& rect, float scale, SDL_Color col) {
    SDL_Texture* tex = textures_->Get(sprite);
    if (!tex) return;
    const SDL_FRect r = ToSdl(rect);
    const int x0 = static_cast<int>(std::lround(r.x)), x1 = static_cast<int>(std::lround(r.x + r.w));
    const int y0 = static_cast<int>(std::lround(r.y)), y1 = static_cast<int>(std::lround(r.y + r.h));
    // The software renderer gets a copy made at the rectangle's size (sliced already), so a plain
    // blit; it would stretch each slice through a temporary surface.
    const SDL_Point size{x1 - x0, y1 - y0};
    const TextureCache::Scaled* copy =
        sprite.border.empty() ? textures_->GetScaled(sprite, r.w / sprite.width, r.h / sprite.height, false,
                                                     false, TextureCache::kStepsPerOctave, size)
                              : textures_->GetSliced(sprite, r.w, r.h, scale, size);
    if (!copy) {
        DrawSprite(*batch_, tex, sprite, r, scale, col);
        return;
    }
    batch_->Flush();
    textures_->DrawCopy(*copy, {x0, y0, size.x, size.y}, col);
}

void UiRenderer::DrawSprite(GeometryBatch& batch, SDL_Texture* tex, const Sprite& sprite, SDL_FRect r,
                            float scale, SDL_Color col) {
    const SpriteBorder& b = sprite.border;
    if (b.empty()) {
        batch.AddQuad(tex, {{r.x, r.y}, col, {0, 0}}, {{r.x + r.w, r.y}, col, {1, 0}},
                      {{r.x + r.w, r.y + r.h}, col, {1, 1}}, {{r.x, r.y + r.h}, col, {0, 1}});
        return;
    }
    // Nine slices: corners keep their size (in canvas units at 100 pixels a unit), edges stretch
    // one way, the middle both. Borders shrink together when the rectangle is too small for them.
    const float k = scale * 100.0f / sprite.pixelsPerUnit;
    float l = b.left * k, rr = b.right * k, t = b.top * k, bb = b.bottom * k;
    const float fitX = (l + rr) > r.w ? r.w / (l + rr) : 1.0f, fitY = (t + bb) > r.h ? r.h / (t + bb) : 1.0f;
    const float fit = std::min(fitX, fitY);
    l *= fit, rr *= fit, t *= fit, bb *= fit;
    // Slice edges on whole pixels: pieces that meet at a fractional edge leave a seam between them
    // in the software renderer.
    const float xs[4] = {std::round(r.x), std::round(r.x + l), std::round(r.x + r.w - rr),
                         std::round(r.x + r.w)};
    const float ys[4] = {std::round(r.y), std::round(r.y + t), std::round(r.y + r.h - bb),
                         std::round(r.y + r.h)};
    const float us[4] = {0, b.left / static_cast<float>(sprite.width),
                         1 - b.right / static_cast<float>(sprite.width), 1};
    const float vs[4] = {0, b.top / static_cast<float>(sprite.height),
                         1 - b.bottom / static_cast<float>(sprite.height), 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            batch.AddQuad(tex, {{xs[i], ys[j]}, col, {us[i], vs[j]}},
                          {{xs[i + 1], ys[j]}, col, {us[i + 1], vs[j]}},
                          {{xs[i + 1], ys[j + 1]}, col, {us[i + 1], vs[j + 1]}},
                          {{xs[i], ys[j + 1]}, col, {us[i], vs[j + 1]}});
        }
}

void UiRenderer::DrawText(const Text& text, const UiNode& node, Color tint) {
    const Color c = text.color * tint;
    if (c.a <= 0 || text.text.empty()) return;
    const int px = static_cast<int>(std::lround(text.fontSize * std::abs(node.space.scale.y)));
    const TextAlign align = text.alignment == TextAlignment::Left    ? TextAlign::Left
                            : text.alignment == TextAlignment::Right ? TextAlign::Right
                                                                     : TextAlign::Center;
    const SDL_Color col = DrawContext::ToSdl(c);
    // The software renderer gets the text in its colour; the GPU renderers tint it for free.
    const bool software = textures_->scalesCopies();
    TextRenderer::Block block;
    if (!text_.Get(text.text, px, text.bold, align, block, software ? col : SDL_Color{255, 255, 255, 255}))
        return;
    const SDL_FRect r = ToSdl(node.screenRect);
    float x = r.x + (r.w - block.width) * 0.5f;
    if (align == TextAlign::Left) x = r.x;
    if (align == TextAlign::Right) x = r.x + r.w - block.width;
    // Whole pixels keep the glyphs crisp.
    x = std::round(x);
    const float y = std::round(r.y + (r.h - block.height) * 0.5f);
    if (software) {
        // A copy of the text at its own size: a plain blit for the software renderer.
        batch_->Flush();
        SDL_SetTextureAlphaMod(block.texture, col.a);
        const SDL_Rect dst{static_cast<int>(x), static_cast<int>(y), block.width, block.height};
        SDL_RenderCopy(renderer_, block.texture, nullptr, &dst);
        SDL_SetTextureAlphaMod(block.texture, 255);
        ++drawn_;
        return;
    }
    const float x1 = x + block.width, y1 = y + block.height;
    batch_->AddQuad(block.texture, {{x, y}, col, {0, 0}}, {{x1, y}, col, {1, 0}}, {{x1, y1}, col, {1, 1}},
                    {{x, y1}, col, {0, 1}});
    ++drawn_;
}
