// The house ad's poster (the simulated ad network's interstitial) and the boot splash: the game's
// own sunset, a lone rider galloping across the low sun, a saguaro in the foreground. 16 x 9 units, so it
// covers a wide screen whole and a narrower one cut at the sides.
#include "art/ArtKit.h"

#include <cmath>

namespace art {
namespace {

using namespace palette;

constexpr float kWidth = 16, kHeight = 9;

float MesaTop(float x) {
    // Two flat-topped mesas with steep flanks.
    auto mesa = [](float x, float a, float b, float top) {
        const float flank = 0.45f;
        if (x < a - flank || x > b + flank) return 0.0f;
        if (x < a) return top * (x - (a - flank)) / flank;
        if (x > b) return top * ((b + flank) - x) / flank;
        return top;
    };
    return 2.4f +
           std::max({mesa(x, 0.8f, 4.2f, 2.1f), mesa(x, 5.4f, 6.6f, 1.4f), mesa(x, 13.4f, 15.6f, 1.7f)});
}
float HillTop(float x) {
    return 2.35f + 0.35f * std::sin(0.62f * x + 0.4f) + 0.18f * std::sin(1.7f * x + 1.3f);
}
float GroundTop(float x) { return 1.45f + 0.12f * std::sin(0.45f * x + 2.0f); }

void Poster(Painter& p) {
    p.Fill(Shape::Box({kWidth / 2, kHeight / 2}, {kWidth / 2 + 0.1f, kHeight / 2 + 0.1f}), [](Vec2 q) {
        const float t = Mathf::Clamp01((q.y - 2.0f) / (kHeight - 2.0f));
        return t < 0.4f ? Mathf::Lerp(kSkyHorizon, kSkyMiddle, t / 0.4f)
                        : Mathf::Lerp(kSkyMiddle, kSkyTop, (t - 0.4f) / 0.6f);
    });
    // The low sun and its halo, with the rider riding across it.
    const Vec2 sun{12.3f, 4.1f};
    p.Fill(Shape::Circle(sun, 3.4f), [=](Vec2 q) {
        const float t = Mathf::Clamp01((q - sun).Length() / 3.4f);
        return WithAlpha(kSunHalo, 0.5f * (1 - t) * (1 - t));
    });
    p.Fill(Shape::Circle(sun, 1.75f),
           [=](Vec2 q) { return Mathf::Lerp(Tint(kSun, 0.4f), kSun, (q - sun).Length() / 1.75f); });
    // Long streaks of cloud lit from below.
    for (const Vec3 c : {Vec3{3.0f, 7.4f, 2.4f}, Vec3{6.2f, 6.7f, 1.6f}, Vec3{13.6f, 7.8f, 2.0f}}) {
        const Shape streak = Shape::Ellipse({c.x, c.y}, {c.z, 0.11f});
        p.Fill(streak, WithAlpha(Tint(kSkyMiddle, 0.25f), 0.7f));
        p.Fill(streak.BottomBand(0.05f), WithAlpha(kSkyHorizon, 0.8f));
    }
    const Shape mesas = Shape::Below(MesaTop, -0.1f, kWidth + 0.1f, 0);
    p.Fill(mesas, [](Vec2 q) {
        return Mathf::Lerp(Mathf::Lerp(kMesa, kSkyMiddle, 0.3f), kMesa, (q.y - 2.4f) / 2.0f);
    });
    p.Fill(Shape::Below(HillTop, -0.1f, kWidth + 0.1f, 0),
           [](Vec2 q) { return Mathf::Lerp(Shade(kHills, 0.85f), kHills, q.y / 2.6f); });
    const Shape ground = Shape::Below(GroundTop, -0.1f, kWidth + 0.1f, -0.1f);
    p.Fill(ground, [](Vec2 q) { return Mathf::Lerp(Shade(kGround, 0.8f), kGround, q.y / 1.5f); });
    p.Fill(ground.TopBand(0.15f), kGroundRim);

    // Horse and rider at full gallop, one dark silhouette against the sun.
    const Color shadow = kHoof;
    const float g = GroundTop(12.2f);
    const Vec2 body{12.2f, g + 1.05f};
    Shape horse = Shape::Ellipse(body, {0.98f, 0.4f}) |
                  Shape::Capsule(body + Vec2{0.75f, 0.15f}, body + Vec2{1.2f, 0.85f}, 0.26f, 0.17f) |
                  Shape::Capsule(body + Vec2{1.18f, 0.85f}, body + Vec2{1.7f, 0.55f}, 0.2f, 0.12f) |
                  Shape::Capsule(body + Vec2{1.12f, 1.0f}, body + Vec2{1.08f, 1.18f}, 0.05f, 0.03f) |
                  Stroke({body + Vec2{-0.9f, 0.15f}, body + Vec2{-1.35f, 0.05f}, body + Vec2{-1.65f, -0.3f}},
                         0.13f, 0.05f);
    // Legs: front pair reaching forward, back pair pushing off.
    horse = horse |
            Stroke({body + Vec2{0.6f, -0.2f}, body + Vec2{1.05f, -0.55f}, body + Vec2{1.4f, -0.6f}}, 0.1f,
                   0.06f) |
            Stroke({body + Vec2{0.45f, -0.25f}, body + Vec2{0.75f, -0.7f}, body + Vec2{0.95f, -0.98f}}, 0.1f,
                   0.06f) |
            Stroke({body + Vec2{-0.6f, -0.2f}, body + Vec2{-0.95f, -0.6f}, body + Vec2{-1.35f, -0.8f}}, 0.12f,
                   0.06f) |
            Stroke({body + Vec2{-0.45f, -0.25f}, body + Vec2{-0.6f, -0.7f}, body + Vec2{-0.75f, -1.02f}},
                   0.12f, 0.06f);
    const Vec2 seat = body + Vec2{0.05f, 0.38f};
    Shape rider = Shape::Capsule(seat, seat + Vec2{0.12f, 0.62f}, 0.2f, 0.17f) |
                  Shape::Circle(seat + Vec2{0.16f, 0.93f}, 0.15f) |
                  Shape::Ellipse(seat + Vec2{0.15f, 1.05f}, {0.34f, 0.05f}) |
                  Shape::Box(seat + Vec2{0.15f, 1.15f}, {0.14f, 0.11f}, 0.05f) |
                  Stroke({seat + Vec2{0.12f, 0.5f}, seat + Vec2{0.45f, 0.35f}, seat + Vec2{0.75f, 0.42f}},
                         0.07f, 0.05f) |
                  Stroke({seat + Vec2{0.05f, 0.05f}, seat + Vec2{0.35f, -0.2f}, seat + Vec2{0.3f, -0.5f}},
                         0.09f, 0.07f);
    p.Fill(horse | rider, shadow);
    // Dust kicked up behind.
    for (const Vec3 d :
         {Vec3{11.0f, g + 0.2f, 0.26f}, Vec3{10.62f, g + 0.28f, 0.18f}, Vec3{10.32f, g + 0.22f, 0.12f}})
        p.Fill(Shape::Circle({d.x, d.y}, d.z), WithAlpha(Tint(kGroundRim, 0.2f), 0.55f));

    // A saguaro in the near left, in front of everything.
    const float x = 2.4f, base = GroundTop(x) - 0.1f;
    const Shape saguaro =
        Shape::Capsule({x, base}, {x, base + 2.6f}, 0.26f, 0.24f) |
        Stroke({{x - 0.2f, base + 1.0f}, {x - 0.75f, base + 1.05f}, {x - 0.75f, base + 1.8f}}, 0.16f, 0.15f) |
        Stroke({{x + 0.2f, base + 1.4f}, {x + 0.65f, base + 1.45f}, {x + 0.65f, base + 2.05f}}, 0.15f, 0.14f);
    Part(p, saguaro, kCactus, 0.15f, 0.75f);
}

// The boot splash shows the same sunset under its own name, so either can be replaced on its own.
void Register(SpriteLibrary& lib) {
    DefineArea(lib, "ad_poster", {0, 0}, {kWidth, kHeight}, Poster, 60);
    DefineArea(lib, "splash_art", {0, 0}, {kWidth, kHeight}, Poster, 80);
}

}  // namespace

SUNDOWN_REGISTER_SPRITES(Register);

}  // namespace art
