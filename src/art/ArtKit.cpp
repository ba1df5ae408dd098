/*
 * Builds the shared shapes and shading that sprite painters draw with, and registers sprites sized
 * in units. DefineArea reduces to Define, which converts units to pixels. Stroke and Ribbon return
 * plain shapes, which a painter can combine and pass to Part for shading.
 */
#include "art/ArtKit.h"

#include <cmath>
#include <vector>

namespace art {

void Part(Painter& p, const Shape& s, Color base, float light, float shade) {
    const float line = 1.5f * p.pixel();
    p.Outlined(s, base, Shade(base, 0.58f), line);
    // Shrunk by the outline's width so the bands don't paint over it.
    const Shape inner = s.Grown(-line);
    // With a pixel of 1/64 unit, three pixels give 0.047; with 1/80 they give 0.0375, so 0.04
    // holds.
    const float band = std::max(0.04f, 3 * p.pixel());
    p.Fill(inner.BottomBand(band), WithAlpha(Shade(base, shade), 0.85f));
    p.Fill(inner.TopBand(band * 0.8f), WithAlpha(Tint(base, light), 0.9f));
}

void Define(SpriteLibrary& lib, std::string name, Vec2 size, Vec2 pivot, SpriteLibrary::Paint paint,
            float ppu, SpriteBorder border) {
    // Rounded to whole pixels: 16 x 9 units at 60 become 960 x 540.
    lib.Define({std::move(name), static_cast<int>(std::lround(size.x * ppu)),
                static_cast<int>(std::lround(size.y * ppu)), pivot, ppu, border, std::move(paint)});
}

void DefineArea(SpriteLibrary& lib, std::string name, Vec2 lo, Vec2 hi, SpriteLibrary::Paint paint,
                float ppu) {
    const Vec2 size = hi - lo;
    // The pivot becomes a fraction of the size, so neither side may be zero: lo (-1, 0) and hi (3,
    // 2) give (0.25, 0).
    Define(lib, std::move(name), size, {-lo.x / size.x, -lo.y / size.y}, std::move(paint), ppu);
}

Shape Stroke(std::initializer_list<Vec2> points, float r0, float r1) {
    const Vec2* p = points.begin();
    const std::size_t n = points.size();
    if (n < 2) return Shape::Circle(n ? p[0] : Vec2{}, r0);
    Shape s = Shape::Capsule(p[0], p[1], r0, r0 + (r1 - r0) / static_cast<float>(n - 1));
    // Neighbouring capsules share a radius at their joint: three points from 0.13 to 0.05 meet at
    // 0.09.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const float a = r0 + (r1 - r0) * static_cast<float>(i) / static_cast<float>(n - 1);
        const float b = r0 + (r1 - r0) * static_cast<float>(i + 1) / static_cast<float>(n - 1);
        s = s | Shape::Capsule(p[i], p[i + 1], a, b);
    }
    return s;
}

Vec2 Bezier(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float t) {
    const float u = 1 - t;
    return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

Shape Ribbon(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float (*width)(float), int jag, float jagDepth) {
    constexpr int kSteps = 48;
    std::vector<Vec2> left, right;
    for (int i = 0; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        const Vec2 p = Bezier(a, b, c, d, t);
        // Clamping makes the difference one-sided at the ends, so t stays within 0..1.
        const Vec2 q =
            Bezier(a, b, c, d, std::min(t + 0.01f, 1.0f)) - Bezier(a, b, c, d, std::max(t - 0.01f, 0.0f));
        const Vec2 n = Vec2{-q.y, q.x}.Normalized();
        float w = width(t);
        // Locks: the left edge swells to a point and back, `jag` times along the band.
        const float lock = jag > 0 ? std::abs(std::sin(t * kPi * jag)) : 0.0f;
        // Cubing narrows the swell into a point; with jag 2 the tips lie at t = 0.25 and 0.75.
        left.push_back(p + n * (w + jagDepth * lock * lock * lock));
        right.push_back(p - n * w);
    }
    std::vector<Vec2> outline(left.begin(), left.end());
    // The right edge runs backwards so the outline closes without crossing itself.
    outline.insert(outline.end(), right.rbegin(), right.rend());
    return Shape::Polygon(std::move(outline));
}

}  // namespace art
