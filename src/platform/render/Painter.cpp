/*
 * Paints distance-based shapes into a float canvas and turns the result into an 8-bit image. Fill
 * and Outlined all go through Cover, which derives edge coverage from the distance and blends over
 * what is already there, so the order of calls is the order of paint. The canvas stays
 * premultiplied until Finish, which divides alpha back out and leaves the canvas as it was.
 */
#include "platform/render/Painter.h"

#include <algorithm>
#include <cmath>
#include <utility>

Painter::Painter(int width, int height, Vec2 pivot, float pixelsPerUnit)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pivot_(pivot),
      ppu_(pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f),
      premul_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0.0f) {}

// A 100x50 canvas at 100 pixels per unit with pivot (0.5, 0) runs from (-0.5, 0) to (0.5, 0.5).
Vec2 Painter::lo() const { return {-pivot_.x * width_ / ppu_, -pivot_.y * height_ / ppu_}; }
Vec2 Painter::hi() const { return {(1 - pivot_.x) * width_ / ppu_, (1 - pivot_.y) * height_ / ppu_}; }

template <typename ColorAt>
void Painter::Cover(const Shape& s, float grow, ColorAt&& colorAt) {
    // Pixel range of the shape's bounds (plus a pixel for the soft edge), clipped to the canvas.
    const Vec2 origin = lo();
    const float pad = 1.5f / ppu_ + std::max(grow, 0.0f);
    const int x0 = std::max(0, static_cast<int>(std::floor((s.lo().x - pad - origin.x) * ppu_)));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil((s.hi().x + pad - origin.x) * ppu_)));
    const int yb0 = std::max(0, static_cast<int>(std::floor((s.lo().y - pad - origin.y) * ppu_)));
    const int yb1 = std::min(height_ - 1, static_cast<int>(std::ceil((s.hi().y + pad - origin.y) * ppu_)));
    for (int yb = yb0; yb <= yb1; ++yb) {
        const float py = origin.y + (yb + 0.5f) / ppu_;
        // Rows are stored top first while yb counts up from the bottom: at height 50, yb 0 lands
        // in row 49.
        const int row = height_ - 1 - yb;
        for (int x = x0; x <= x1; ++x) {
            const Vec2 p{origin.x + (x + 0.5f) / ppu_, py};
            const float d = s(p) - grow;
            // The distance, negative inside, becomes pixels here: a centre on the edge gets 0.5,
            // half a pixel inside gets 1, and half a pixel outside gets 0.
            const float coverage = std::clamp(0.5f - d * ppu_, 0.0f, 1.0f);
            if (coverage <= 0) continue;
            const Color c = colorAt(p);
            const float a = Mathf::Clamp01(c.a) * coverage;
            float* px = &premul_[(static_cast<std::size_t>(row) * width_ + x) * 4];
            px[0] = c.r * a + px[0] * (1 - a);
            px[1] = c.g * a + px[1] * (1 - a);
            px[2] = c.b * a + px[2] * (1 - a);
            px[3] = a + px[3] * (1 - a);
        }
    }
}

void Painter::Fill(const Shape& s, Color c) {
    Cover(s, 0, [c](Vec2) { return c; });
}

void Painter::Fill(const Shape& s, const Gradient& g) { Cover(s, 0, g); }

void Painter::Outlined(const Shape& s, Color fill, Color outline, float w) {
    Cover(s, 0, [outline](Vec2) { return outline; });
    // A negative grow shrinks the shape, leaving a band w units wide. The outline was painted
    // under the whole shape, so a translucent fill lets it show through.
    Cover(s, -w, [fill](Vec2) { return fill; });
}

void Painter::Outlined(const Shape& s, const Gradient& fill, Color outline, float w) {
    Cover(s, 0, [outline](Vec2) { return outline; });
    Cover(s, -w, fill);
}

Painter::Gradient Painter::Vertical(Color bottom, float y0, Color top, float y1) {
    return [=](Vec2 p) { return Mathf::Lerp(bottom, top, Mathf::InverseLerp(y0, y1, p.y)); };
}

Image Painter::Finish() const {
    Image out(width_, height_);
    auto& px = out.pixels();
    for (std::size_t i = 0; i < px.size(); ++i) {
        const float* p = &premul_[i * 4];
        const float a = p[3];
        // Skipping nearly empty pixels also keeps the divisions below away from zero.
        if (a <= 1e-4f) continue;
        px[i] = Rgba8::From({p[0] / a, p[1] / a, p[2] / a, a});
    }
    // Transparent pixels next to painted ones take their colour (alpha stays 0), so filtered
    // sampling at the edges fades to the shape's colour instead of to black.
    for (int pass = 0; pass < 2; ++pass) {
        // Reading from a copy lets colour spread just one pixel a pass; reading px itself would
        // smear it along the scan direction.
        const std::vector<Rgba8> src = px;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                Rgba8& dst = px[static_cast<std::size_t>(y) * width_ + x];
                if (dst.a != 0 || (dst.r | dst.g | dst.b) != 0) continue;
                int r = 0, g = 0, b = 0, n = 0;
                for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                    const Rgba8 c = src[static_cast<std::size_t>(ny) * width_ + nx];
                    if (c.a == 0 && (c.r | c.g | c.b) == 0) continue;
                    r += c.r, g += c.g, b += c.b, ++n;
                }
                if (n)
                    dst = {static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n),
                           static_cast<std::uint8_t>(b / n), 0};
            }
    }
    return out;
}
