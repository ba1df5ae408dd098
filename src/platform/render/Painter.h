#pragma once
// Paints shapes into a sprite's pixels. Coordinates are world units relative to the sprite's pivot,
// y up, so art reads in the units the game uses; edges are anti-aliased over one pixel. Colours
// compose with the usual "over" rule and the result has straight alpha, ready for a texture.
#include "platform/Math.h"
#include "platform/render/Image.h"
#include "platform/render/Shape.h"

#include <functional>
#include <vector>

class Painter {
public:
    using Gradient = std::function<Color(Vec2)>;

    // A canvas of width x height pixels whose pivot (0..1 from the bottom-left) sits at unit (0, 0).
    Painter(int width, int height, Vec2 pivot, float pixelsPerUnit);

    int width() const { return width_; }
    int height() const { return height_; }
    float pixelsPerUnit() const { return ppu_; }
    float pixel() const { return 1.0f / ppu_; }  // one pixel, in units
    // The canvas edges in units.
    Vec2 lo() const;
    Vec2 hi() const;

    void Fill(const Shape& s, Color c);
    void Fill(const Shape& s, const Gradient& g);
    // The shape filled, with an outline of `outlineWidth` units inside its edge.
    void Outlined(const Shape& s, Color fill, Color outline, float outlineWidth);
    void Outlined(const Shape& s, const Gradient& fill, Color outline, float outlineWidth);

    // Vertical blend from `bottom` at y0 to `top` at y1 (clamped outside).
    static Gradient Vertical(Color bottom, float y0, Color top, float y1);

    Image Finish() const;

private:
    template <typename ColorAt>
    void Cover(const Shape& s, float grow, ColorAt&& colorAt);

    int width_, height_;
    Vec2 pivot_;
    float ppu_;
    std::vector<float> premul_;  // RGBA premultiplied, 4 floats a pixel
};
