#pragma once
// Draws one sprite of the sprite library at its object's transform: the sprite's pivot at the
// object's position, turned and scaled with it (a negative scale mirrors it), tinted by `color`.
#include "platform/render/Renderer.h"

#include <string>

struct Sprite;

class SpriteRenderer : public Renderer {
    SUNDOWN_COMPONENT(SpriteRenderer)

    std::string sprite;  // a name in the sprite library
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;

    // The resolved sprite, or null when the name is empty or unknown.
    const Sprite* currentSprite() const;

    Bounds bounds() const override;
    void Draw(DrawContext& context) override;
    void Describe(Fields& f) override;

private:
    mutable std::string resolvedName_;
    mutable const Sprite* resolved_ = nullptr;
    mutable unsigned resolvedGeneration_ = ~0u;
};
