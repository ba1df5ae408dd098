#pragma once
// Draws the UI model over the world: every enabled canvas in its drawing order, and in each the
// active elements parents first. An element's UiImage fills the part of its rectangle its fill amount
// covers (a sprite is cut, not squeezed; a sprite with a border is drawn nine-sliced), tinted by its
// colour, by the state of a button or toggle on the same object (pressed, disabled) and by the alpha
// of the canvas groups above it; a Text draws its string in DejaVu Sans. Elements at alpha 0 draw
// nothing.
#include "platform/Math.h"
#include "platform/render/GeometryBatch.h"
#include "platform/render/TextRenderer.h"

#include <SDL2/SDL.h>

#include <vector>

class Canvas;
class TextureCache;
struct Sprite;
struct UiNode;
struct UiRect;
class UiImage;
class Text;

class UiRenderer {
public:
    UiRenderer(SDL_Renderer* renderer, TextureCache& textures);

    void Draw(GeometryBatch& batch, int width, int height);
    TextRenderer& text() { return text_; }
    TextureCache& textures() { return *textures_; }

    // A sprite's texture over `rect` (pixels, top-left origin): nine-sliced when the sprite has a
    // border (corners at `scale` times their canvas size, edges stretched one way, the middle both),
    // stretched otherwise.
    static void DrawSprite(GeometryBatch& batch, SDL_Texture* texture, const Sprite& sprite, SDL_FRect rect,
                           float scale, SDL_Color color);
    int elementsDrawn() const { return drawn_; }

private:
    void DrawNode(const UiNode& node);
    void DrawImage(const UiImage& image, const UiNode& node, Color tint);
    void DrawText(const Text& text, const UiNode& node, Color tint);
    void DrawSprite(const Sprite& sprite, const UiRect& rect, float scale, SDL_Color color);
    void Clip(const UiRect* rect);
    SDL_FRect ToSdl(const UiRect& r) const;

    SDL_Renderer* renderer_;
    TextureCache* textures_;
    TextRenderer text_;
    GeometryBatch* batch_ = nullptr;
    std::vector<Canvas*> canvases_;
    int width_ = 0, height_ = 0, drawn_ = 0;
    bool clipped_ = false;
};
