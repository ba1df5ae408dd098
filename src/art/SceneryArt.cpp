// The sunset backdrop: sky, sun, clouds, two repeating ridges (far mesas, nearer hills) and the
// props of the near layer (cacti, rocks). Ridges repeat seamlessly: their left and right edges
// meet, so parallax layers can lay copies side by side.
#include "art/ArtKit.h"

#include <cmath>
#include <vector>

namespace art {
namespace {

using namespace palette;

constexpr float kBackdropPpu = 24;

void Sky(Painter& p) {
    const float y0 = p.lo().y, y1 = p.hi().y;
    p.Fill(Shape::Box((p.lo() + p.hi()) * 0.5f, (p.hi() - p.lo()) * 0.5f + Vec2{0.1f, 0.1f}), [=](Vec2 q) {
        const float t = (q.y - y0) / (y1 - y0);
        return t < 0.45f ? Mathf::Lerp(kSkyHorizon, kSkyMiddle, t / 0.45f)
                         : Mathf::Lerp(kSkyMiddle, kSkyTop, (t - 0.45f) / 0.55f);
    });
}

void Sun(Painter& p) {
    const float halo = 2.4f;
    p.Fill(Shape::Circle({0, 0}, halo), [=](Vec2 q) {
        const float t = Mathf::Clamp01(q.Length() / halo);
        return WithAlpha(kSunHalo, 0.55f * (1 - t) * (1 - t));
    });
    p.Fill(Shape::Circle({0, 0}, 1.15f), WithAlpha(kSunHalo, 0.6f));
    p.Fill(Shape::Circle({0, 0}, 1.0f),
           [](Vec2 q) { return Mathf::Lerp(Tint(kSun, 0.35f), kSun, q.Length()); });
}

// Sunset clouds: long soft streaks, lit orange along their undersides by the low sun. `streaks`
// are (x, y, half length).
void Cloud(Painter& p, std::initializer_list<Vec3> streaks) {
    Shape s = Shape::Circle({0, 0}, 0);
    for (Vec3 c : streaks) s = s | Shape::Ellipse({c.x, c.y}, {c.z, 0.07f + c.z * 0.06f});
    const Color body = Color::Hex(0xA5527A);
    p.Fill(s, WithAlpha(body, 0.3f));
    p.Fill(s.Grown(-0.025f), WithAlpha(body, 0.55f));
    p.Fill(s.Grown(-0.05f), WithAlpha(Tint(body, 0.08f), 0.75f));
    p.Fill(s.Grown(-0.03f).BottomBand(0.045f), Color::Hex(0xF2A07A, 0.8f));
}

// A periodic ridge: everything under the height profile, down to the bottom of the sprite.
Shape Ridge(const Painter& p, float (*height)(float, float)) {
    const float width = p.hi().x - p.lo().x;
    return Shape::Below([width, height](float x) { return height(x, width); }, 0, width, p.lo().y - 0.1f);
}

// A flat-topped butte centred at c: top half-width w, height h, sides of run s.
float Butte(float x, float c, float w, float h, float s) {
    const float d = std::abs(x - c);
    if (d <= w) return h;
    if (d >= w + s) return 0;
    const float t = (d - w) / s;
    return h * (1 - t * t * (3 - 2 * t) * 0.85f) * (1 - t * 0.15f);
}

float MesaHeight(float x, float width) {
    struct B {
        float c, w, h, s;
    };
    // Broad mesas with a cap-rock step, narrow buttes and a spire or two.
    static constexpr B kButtes[] = {{4, 2.6f, 2.3f, 1.4f},       {4, 1.7f, 2.7f, 0.35f},
                                    {9.5f, 0.45f, 3.5f, 0.6f},   {15, 1.8f, 2.0f, 1.2f},
                                    {21, 3.4f, 2.6f, 1.6f},      {21.5f, 2.2f, 3.0f, 0.4f},
                                    {26.5f, 0.25f, 2.9f, 0.45f}, {33.5f, 2.2f, 2.4f, 1.3f},
                                    {33.2f, 1.3f, 2.8f, 0.3f},   {38.5f, 0.4f, 2.2f, 0.6f}};
    float h = 0.8f + 0.2f * std::sin(x / width * 2 * kPi * 3) + 0.1f * std::sin(x / width * 2 * kPi * 7);
    for (const B& b : kButtes)
        for (float wrap : {-width, 0.0f, width}) h = std::max(h, Butte(x, b.c + wrap, b.w, b.h, b.s));
    return h;
}

float HillHeight(float x, float width) {
    const float u = x / width * 2 * kPi;
    return 1.6f + 0.7f * std::sin(u * 2 + 0.5f) + 0.45f * std::sin(u * 5 + 1.3f) + 0.2f * std::sin(u * 11);
}

void Mesas(Painter& p) {
    const Shape ridge = Ridge(p, MesaHeight);
    // Flat plum, with a faint haze where it meets the horizon.
    p.Fill(ridge,
           [](Vec2 q) { return Mathf::Lerp(Mathf::Lerp(kMesa, kSkyMiddle, 0.35f), kMesa, q.y / 2.5f); });
    p.Fill(ridge.Grown(-0.01f).TopBand(0.06f), Tint(kMesa, 0.12f));
}

void Hills(Painter& p) {
    const float width = p.hi().x - p.lo().x;
    const Shape hills = Ridge(p, HillHeight);
    const auto fill = [](Vec2 q) { return Mathf::Lerp(Shade(kHills, 0.9f), kHills, q.y / 3.0f); };
    p.Fill(hills, fill);
    p.Fill(hills.Grown(-0.01f).TopBand(0.05f), Tint(kHills, 0.15f));
    // A few far saguaros on the crests, in the hills' colour.
    for (float x : {3.5f, 11.0f, 19.5f, 24.0f}) {
        const float base = HillHeight(x, width) - 0.1f;
        p.Fill(Shape::Capsule({x, base}, {x, base + 1.0f}, 0.09f, 0.09f) |
                   Stroke({{x - 0.09f, base + 0.45f}, {x - 0.3f, base + 0.45f}, {x - 0.3f, base + 0.75f}},
                          0.06f, 0.06f) |
                   Stroke({{x + 0.09f, base + 0.6f}, {x + 0.26f, base + 0.6f}, {x + 0.26f, base + 0.85f}},
                          0.055f, 0.055f),
               fill);
    }
}

void Cactus(Painter& p, const Shape& s) {
    p.Outlined(s, kCactus, kCactusShade, 1.5f * p.pixel());
    const Shape inner = s.Grown(-1.5f * p.pixel());
    // Shade on the side away from the low sun, and a lit edge towards it.
    p.Fill(inner & Shape::HalfPlane({0.04f, 0}, {-1, 0}), WithAlpha(kCactusShade, 0.55f));
    p.Fill(inner - inner.Moved({0.05f, 0}), WithAlpha(Tint(kCactus, 0.25f), 0.9f));
}

void Spines(Painter& p, const Shape& s, float spacing) {
    for (float y = p.lo().y + spacing; y < p.hi().y; y += spacing)
        for (float x = p.lo().x + spacing * 0.5f; x < p.hi().x; x += spacing * 1.3f) {
            const Vec2 q{x + std::sin(y * 7.0f) * spacing * 0.3f, y};
            const float d = s(q);
            if (d < -0.01f && d > -0.06f) p.Fill(Shape::Circle(q, 0.012f), kSpike);
        }
}

void Saguaro(Painter& p) {
    const Shape s = Shape::Capsule({0, 0.1f}, {0, 1.95f}, 0.2f, 0.19f) |
                    Stroke({{-0.15f, 0.85f}, {-0.48f, 0.85f}, {-0.5f, 1.45f}}, 0.12f, 0.11f) |
                    Stroke({{0.15f, 1.15f}, {0.44f, 1.15f}, {0.46f, 1.7f}}, 0.11f, 0.1f) |
                    Shape::Box({0, 0.05f}, {0.2f, 0.05f});
    Cactus(p, s);
    for (float x : {-0.08f, 0.08f})
        p.Fill(Shape::Capsule({x, 0.15f}, {x, 1.9f}, 0.008f, 0.008f), WithAlpha(kCactusShade, 0.6f));
    Spines(p, s, 0.16f);
}

void PricklyPear(Painter& p) {
    const Shape s = Shape::Ellipse({0, 0.3f}, {0.22f, 0.3f}) |
                    Shape::Ellipse({-0.26f, 0.55f}, {0.15f, 0.2f}).Turned(20, {-0.26f, 0.55f}) |
                    Shape::Ellipse({0.24f, 0.5f}, {0.14f, 0.19f}).Turned(-25, {0.24f, 0.5f});
    Cactus(p, s);
    Spines(p, s, 0.1f);
    for (Vec2 f : {Vec2{-0.3f, 0.74f}, Vec2{0.06f, 0.6f}})
        p.Fill(Shape::Circle(f, 0.045f) | Shape::Circle(f + Vec2{0.04f, 0.03f}, 0.035f),
               Color::Hex(0xE86A8A));
}

void Rock(Painter& p, std::initializer_list<Vec2> outline) {
    const Shape s = Shape::Polygon(std::vector<Vec2>(outline)).Grown(0.04f);
    Part(p, s, kRock, 0.25f, 0.75f);
    // A crack or two.
    p.Fill(Shape::Capsule({-0.05f, 0.15f}, {0.06f, 0.32f}, 0.01f, 0.006f) & s.Grown(-0.06f),
           Shade(kRock, 0.6f));
}

// A buzzard seen from below against the sky: a flat dark silhouette, wings in a shallow V with
// fingered tips.
void Buzzard(Painter& p) {
    const Color body = Color::Hex(0x2A1A2E);
    Shape s = Shape::Ellipse({0, 0}, {0.12f, 0.09f}) | Shape::Circle({0, 0.1f}, 0.06f) |
              Shape::Polygon({{-0.07f, -0.05f}, {0.07f, -0.05f}, {0.1f, -0.17f}, {-0.1f, -0.17f}});
    for (float side : {-1.0f, 1.0f}) {
        s = s | Stroke({{0, 0.02f}, {side * 0.5f, 0.07f}, {side * 0.92f, 0.2f}}, 0.09f, 0.05f);
        for (int f = 0; f < 3; ++f)  // the fingers at the wing tip
            s = s | Shape::Capsule({side * 0.88f, 0.2f}, {side * 1.04f, 0.26f - f * 0.05f}, 0.02f, 0.012f);
    }
    p.Fill(s, body);
}

void Register(SpriteLibrary& lib) {
    DefineArea(lib, "buzzard", {-1.1f, -0.22f}, {1.1f, 0.34f}, Buzzard);
    Define(lib, "sky", {2, 12}, {0.5f, 0.5f}, Sky, 32);
    Define(lib, "sun", {5, 5}, {0.5f, 0.5f}, Sun, 48);
    Define(
        lib, "cloud", {4.4f, 1.0f}, {0.5f, 0.45f},
        [](Painter& p) {
            Cloud(p, {{-0.4f, 0.12f, 1.3f}, {0.5f, -0.06f, 1.45f}, {-1.2f, -0.2f, 0.6f}, {0.9f, 0.3f, 0.7f}});
        },
        32);
    Define(
        lib, "cloud_small", {2.4f, 0.6f}, {0.5f, 0.5f},
        [](Painter& p) {
            Cloud(p, {{-0.2f, 0.05f, 0.8f}, {0.35f, -0.12f, 0.65f}});
        },
        32);
    // The ridges reach a little below the ground line in front of them; anything deeper would be
    // drawn for nothing behind the terrain (and large blended sprites are what a software renderer
    // pays for most).
    DefineArea(lib, "mesas_far", {0, -1.5f}, {40, 4.0f}, Mesas, kBackdropPpu);
    DefineArea(lib, "hills_mid", {0, -2}, {30, 3.8f}, Hills, kBackdropPpu);
    DefineArea(lib, "cactus_tall", {-0.72f, 0}, {0.72f, 2.22f}, Saguaro);
    DefineArea(lib, "cactus_small", {-0.5f, 0}, {0.5f, 0.86f}, PricklyPear);
    DefineArea(lib, "rock_big", {-0.72f, 0}, {0.72f, 0.82f}, [](Painter& p) {
        Rock(p,
             {{-0.62f, 0.04f}, {-0.5f, 0.4f}, {-0.15f, 0.72f}, {0.3f, 0.66f}, {0.6f, 0.3f}, {0.64f, 0.04f}});
    });
    DefineArea(lib, "rock_small", {-0.42f, 0}, {0.42f, 0.5f}, [](Painter& p) {
        Rock(p, {{-0.34f, 0.04f}, {-0.2f, 0.34f}, {0.12f, 0.42f}, {0.34f, 0.04f}});
    });
}

}  // namespace

SUNDOWN_REGISTER_SPRITES(Register);

}  // namespace art
