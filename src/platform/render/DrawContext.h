#pragma once
// What a renderer gets to draw with for one camera: the projection from world units to the target's
// pixels, the shared geometry batch and the sprite textures.
#include "platform/Math.h"
#include "platform/render/Bounds.h"
#include "platform/render/DrawTransform.h"
#include "platform/render/GeometryBatch.h"

#include <SDL2/SDL.h>

class Camera;
class TextureCache;
struct Sprite;

class DrawContext {
public:
    DrawContext(SDL_Renderer* renderer, GeometryBatch& batch, TextureCache& textures, const Camera& camera,
                int width, int height);

    const Camera& camera() const { return *camera_; }
    SDL_Renderer* renderer() const { return renderer_; }
    int width() const { return width_; }
    int height() const { return height_; }
    float pixelsPerUnit() const { return ppu_; }
    // World units to target pixels (origin top-left, y down, as SDL draws).
    const DrawTransform& worldToPixel() const { return worldToPixel_; }
    SDL_FPoint ToPixel(Vec2 world) const {
        const Vec2 p = worldToPixel_.Apply(world);
        return {p.x, p.y};
    }
    // A world-space box around everything the camera sees.
    const Bounds& view() const { return view_; }

    GeometryBatch& batch() { return *batch_; }
    TextureCache& textures() { return *textures_; }
    SDL_Texture* Texture(const Sprite& sprite);

    // The sprite's rectangle in its own units (pivot at the origin), carried by `localToWorld`.
    void DrawSprite(const Sprite& sprite, const DrawTransform& localToWorld, Color tint, bool flipX = false,
                    bool flipY = false);
    // One flat-coloured or vertex-coloured quad in world units (a, b, c, d going round).
    void FillQuad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color ca, Color cb, Color cc, Color cd);
    void FillQuad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color color) {
        FillQuad(a, b, c, d, color, color, color, color);
    }
    void FillCircle(Vec2 center, float radius, Color color, int segments = 20);

    static SDL_Color ToSdl(Color c);

private:
    SDL_Renderer* renderer_;
    GeometryBatch* batch_;
    TextureCache* textures_;
    const Camera* camera_;
    int width_, height_;
    float ppu_;
    DrawTransform worldToPixel_;
    Bounds view_;
};
