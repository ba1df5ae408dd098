// The horse and the cowboy, as the pieces the ragdolls are made of. Every piece faces right, in its
// rest pose, with its pivot at the joint it turns about, so a rig only places and turns pieces.
//
// Rig (units, facing right; the horse's torso centre at (0, 0), about 1.15 above the ground):
//   horse_torso            pivot body centre          at (0, 0)
//   horse_neck             pivot base of the neck     at (0.45, 0.12) on the torso
//   horse_head             pivot top of the neck      at (0.34, 0.60) on the neck
//   horse_tail             pivot tail root            at (-0.74, 0.12) on the torso
//   horse_leg_front_upper  pivot shoulder             at (0.46, -0.12) on the torso (near leg), (0.40, -0.12)
//   far horse_leg_front_lower  pivot knee                 at (0.01, -0.44) on the upper leg
//   horse_leg_back_upper   pivot hip                  at (-0.50, -0.08) on the torso, (-0.44, -0.08) far
//   horse_leg_back_lower   pivot hock                 at (0.04, -0.44) on the upper leg
//   cowboy_torso           pivot hips                 at (-0.06, 0.36) on the horse torso
//   cowboy_head            pivot base of the neck     at (0.02, 0.44) on the cowboy torso
//   cowboy_arm             pivot shoulder, arm along +x  at (0.02, 0.36) on the cowboy torso
//   cowboy_leg             pivot hip, knee forward    at (0.0, 0.04) on the cowboy torso
//   bow                    pivot grip, string behind  at the aiming arm's hand (0.32, 0)
//   sword                  pivot grip, blade along +x at the other arm's hand
// Far-side legs and arm read best tinted darker (colour about 0.75 grey) and sorted behind.
#include "art/ArtKit.h"

#include <cmath>

namespace art {
namespace {

using namespace palette;

void HorseTorso(Painter& p) {
    // A barrel: chest and rump rounded, the back dipping a little under the saddle, the belly
    // a smooth curve.
    const Shape body = Shape::Ellipse({0, 0.01f}, {0.74f, 0.33f}) | Shape::Circle({0.45f, 0.05f}, 0.31f) |
                       Shape::Circle({-0.47f, 0.07f}, 0.3f) | Shape::Ellipse({0.02f, -0.06f}, {0.64f, 0.3f}) |
                       Shape::Circle({0.38f, 0.17f}, 0.24f);
    Part(p, body, kHorse);
    // Saddle blanket, girth and saddle.
    const Shape inside = body.Grown(-1.5f * p.pixel());
    const Shape blanket = inside & Shape::Box({-0.06f, 0.17f}, {0.27f, 0.16f}, 0.05f);
    p.Outlined(blanket, kBandana, Shade(kBandana, 0.6f), 1.5f * p.pixel());
    p.Fill(blanket & Shape::Box({-0.06f, 0.06f}, {0.3f, 0.022f}), kGold);
    p.Fill(inside & Shape::Box({0.08f, -0.05f}, {0.035f, 0.3f}), kPlank);
    const Shape seat = Shape::Box({-0.05f, 0.3f}, {0.2f, 0.055f}, 0.05f) |
                       Shape::Circle({-0.22f, 0.35f}, 0.06f) |
                       Shape::Capsule({0.12f, 0.32f}, {0.15f, 0.42f}, 0.04f, 0.03f);
    Part(p, seat, kLeather, 0.3f);
}

void HorseNeck(Painter& p) {
    const Shape neck = Shape::Capsule({0, 0}, {0.34f, 0.6f}, 0.25f, 0.15f);
    Part(p, neck, kHorse);
    // Mane along the back edge, falling in locks.
    const Shape mane = Ribbon(
        {0.24f, 0.7f}, {0.12f, 0.52f}, {-0.06f, 0.34f}, {-0.22f, 0.08f},
        [](float t) { return 0.05f + 0.025f * std::sin(t * kPi); }, 5, 0.06f);
    Part(p, mane, kMane, 0.12f);
}

void HorseHead(Painter& p) {
    const Shape head =
        Shape::Capsule({0, 0}, {0.4f, -0.24f}, 0.16f, 0.105f) | Shape::Circle({0.07f, -0.08f}, 0.15f);
    const Shape ear = Shape::Polygon({{-0.08f, 0.09f}, {-0.02f, 0.33f}, {0.06f, 0.11f}});
    Part(p, ear, kHorse);
    Part(p, head, kHorse);
    p.Fill(Shape::Circle({0.43f, -0.2f}, 0.024f), kHoof);  // nostril
    p.Fill(Shape::Capsule({0.34f, -0.31f}, {0.45f, -0.29f}, 0.008f, 0.008f), Shade(kHorse, 0.55f));  // mouth
    p.Fill(Shape::Circle({0.1f, 0.02f}, 0.034f), kHoof);                                             // eye
    p.Fill(Shape::Circle({0.112f, 0.032f}, 0.011f), Color::White());
    // Bridle: cheek strap and noseband.
    p.Fill(Shape::Capsule({0.0f, 0.1f}, {0.2f, -0.22f}, 0.017f, 0.017f), kPlank);
    p.Fill(Shape::Capsule({0.26f, -0.07f}, {0.32f, -0.3f}, 0.017f, 0.017f), kPlank);
    p.Fill(Shape::Circle({0.2f, -0.2f}, 0.025f), kGold);
    // Forelock.
    Part(p, Shape::Polygon({{-0.1f, 0.1f}, {0.06f, 0.16f}, {0.14f, 0.02f}, {0.02f, 0.07f}}), kMane, 0.1f);
}

void HorseTail(Painter& p) {
    // A tapered sweep from the root, full in the middle, ending in a point.
    auto width = [](float t) {
        return 0.05f + 0.1f * std::sin(std::min(t * 1.25f, 1.0f) * kPi * 0.85f) * (1 - t * 0.6f);
    };
    const Shape tail = Ribbon({0, 0}, {-0.3f, -0.02f}, {-0.46f, -0.42f}, {-0.4f, -0.8f}, width, 3, 0.05f);
    Part(p, tail, kMane, 0.15f);
    for (float k : {-0.04f, 0.03f})
        p.Fill(Ribbon({-0.12f, -0.06f}, {-0.32f + k, -0.1f}, {-0.42f + k, -0.4f}, {-0.38f + k, -0.68f},
                      [](float t) { return 0.007f * (1 - t); }),
               Shade(kMane, 0.65f));
}

void Hoof(Painter& p, float x) {
    p.Fill(Shape::Circle({x + 0.01f, -0.38f}, 0.072f), Shade(kHorse, 0.92f));  // fetlock
    Part(p,
         Shape::Polygon(
             {{x - 0.075f, -0.41f}, {x + 0.085f, -0.41f}, {x + 0.11f, -0.52f}, {x - 0.08f, -0.52f}}),
         kHoof, 0.25f);
}

void LegUpper(Painter& p, float topRadius) {
    const Shape leg = Shape::Capsule({0, 0}, {0.02f, -0.44f}, topRadius, 0.085f);
    Part(p, leg, kHorse);
    // The top merges into the body it hangs from: no outline or highlight there, fading out.
    p.Fill(leg & Shape::HalfPlane({0, -0.12f}, {0, -1}),
           [](Vec2 q) { return WithAlpha(kHorse, Mathf::Clamp01((q.y + 0.12f) / 0.1f)); });
}

void LegLower(Painter& p, float lean) {
    Part(p, Shape::Capsule({0, 0}, {lean, -0.37f}, 0.078f, 0.058f), kHorse);
    Hoof(p, lean);
}

void CowboyTorso(Painter& p) {
    const Shape body =
        Shape::Box({0, 0.23f}, {0.15f, 0.22f}, 0.08f) | Shape::Ellipse({0.0f, 0.38f}, {0.17f, 0.08f});
    Part(p, body, kShirt);
    const Shape inside = body.Grown(-1.5f * p.pixel());
    // Leather vest over the back half; the shirt shows at the front.
    const Shape vest = inside & Shape::HalfPlane({0.05f, 0}, {1, 0.25f});
    p.Fill(vest, kLeather);
    p.Fill(vest.TopBand(0.03f), WithAlpha(Tint(kLeather, 0.25f), 0.9f));
    p.Fill(Shape::Circle({0.01f, 0.25f}, 0.012f) | Shape::Circle({0.0f, 0.16f}, 0.012f), kGold);
    // Belt with its buckle.
    p.Fill(inside & Shape::Box({0, 0.05f}, {0.2f, 0.035f}), kTrousers);
    p.Fill(Shape::Box({0.12f, 0.05f}, {0.03f, 0.03f}, 0.01f), kGold);
    // Bandana at the throat.
    Part(p, Shape::Polygon({{-0.05f, 0.45f}, {0.15f, 0.45f}, {0.1f, 0.3f}}), kBandana, 0.2f);
}

void CowboyHead(Painter& p) {
    p.Fill(Shape::Box({0.01f, 0.03f}, {0.05f, 0.05f}), Shade(kSkin, 0.85f));        // neck
    p.Fill(Shape::Ellipse({-0.06f, 0.18f}, {0.09f, 0.08f}), Color::Hex(0x5A3A22));  // hair at the back
    const Shape head = Shape::Circle({0.02f, 0.15f}, 0.115f) | Shape::Circle({0.135f, 0.14f}, 0.035f) |
                       Shape::Ellipse({0.04f, 0.09f}, {0.1f, 0.08f});
    Part(p, head, kSkin, 0.18f, 0.88f);
    p.Fill(Shape::Circle({-0.03f, 0.14f}, 0.03f), Shade(kSkin, 0.8f));                              // ear
    p.Fill(Shape::Circle({0.08f, 0.175f}, 0.017f), kHoof);                                          // eye
    p.Fill(Shape::Capsule({0.06f, 0.21f}, {0.11f, 0.215f}, 0.008f, 0.008f), Color::Hex(0x5A3A22));  // brow
    p.Fill(Shape::Capsule({0.02f, 0.08f}, {0.12f, 0.07f}, 0.022f, 0.015f),
           Color::Hex(0x6B4A2E, 0.55f));  // stubble
    // Hat: brim, crown with its dent, band.
    const Shape brim = Shape::Ellipse({0.01f, 0.245f}, {0.27f, 0.042f});
    const Shape crown =
        Shape::Box({0.0f, 0.32f}, {0.125f, 0.09f}, 0.055f) - Shape::Circle({0.0f, 0.44f}, 0.045f);
    Part(p, crown | brim, kHat, 0.25f);
    p.Fill((crown & Shape::Box({0, 0.275f}, {0.2f, 0.024f})), Color::Hex(0x7A5A30));
    p.Fill(brim.Grown(-1.5f * p.pixel()).TopBand(0.02f), WithAlpha(Tint(kHat, 0.35f), 0.9f));
}

void CowboyArm(Painter& p) {
    Part(p, Shape::Capsule({0, 0}, {0.27f, 0}, 0.066f, 0.052f), kShirt);
    p.Fill(Shape::Box({0.255f, 0}, {0.02f, 0.052f}, 0.01f), Shade(kShirt, 0.75f));  // cuff
    Part(p, Shape::Circle({0.32f, 0}, 0.05f) | Shape::Circle({0.3f, 0.04f}, 0.025f), kSkin, 0.15f, 0.88f);
}

void CowboyLeg(Painter& p) {
    Part(p,
         Shape::Capsule({0, 0}, {0.24f, -0.04f}, 0.08f, 0.066f) |
             Shape::Capsule({0.24f, -0.04f}, {0.22f, -0.33f}, 0.064f, 0.056f),
         kTrousers);
    const Shape boot = Shape::Polygon({{0.15f, -0.29f},
                                       {0.29f, -0.29f},
                                       {0.3f, -0.38f},
                                       {0.37f, -0.41f},
                                       {0.37f, -0.46f},
                                       {0.13f, -0.46f}});
    Part(p, boot, kMane, 0.18f);
    p.Fill(Shape::Box({0.2f, -0.455f}, {0.09f, 0.012f}), kHoof);  // sole
    p.Fill(Shape::Circle({0.12f, -0.42f}, 0.028f), kGold);        // spur
}

void Bow(Painter& p) {
    // The limb bulges towards the target; the grip is the pivot, the string runs behind it.
    const Color wood = Color::Hex(0x8A5A30);
    Shape limb = Shape::Circle({0, 0}, 0.03f);
    Vec2 prev{-0.13f, -0.38f};
    for (int i = 1; i <= 16; ++i) {
        const float s = -1 + 2.0f * i / 16;
        const Vec2 q{0.13f * (1 - s * s) - 0.13f, 0.38f * s};
        limb = limb | Shape::Capsule(prev, q, 0.02f + 0.012f * (1 - s * s), 0.02f + 0.012f * (1 - s * s));
        prev = q;
    }
    p.Fill(Shape::Capsule({-0.13f, 0.38f}, {-0.13f, -0.38f}, 0.006f, 0.006f), Color::Hex(0xF0E6D0));
    Part(p, limb, wood, 0.3f);
    p.Fill(Shape::Box({0, 0}, {0.035f, 0.06f}, 0.015f), kLeather);
}

void Sword(Painter& p) {
    const Shape blade =
        Shape::Polygon({{0.08f, 0.036f}, {0.66f, 0.03f}, {0.77f, 0}, {0.66f, -0.03f}, {0.08f, -0.036f}});
    Part(p, blade, kSteel, 0.5f, 0.75f);
    p.Fill(Shape::Capsule({0.12f, 0}, {0.6f, 0}, 0.007f, 0.005f), Shade(kSteel, 0.7f));  // fuller
    Part(p, Shape::Box({0.06f, 0}, {0.022f, 0.095f}, 0.015f), kGold, 0.3f);
    Part(p, Shape::Box({-0.04f, 0}, {0.08f, 0.026f}, 0.012f), kLeather, 0.2f);
    Part(p, Shape::Circle({-0.13f, 0}, 0.036f), kGold, 0.3f);
}

void Arrow(Painter& p) {
    const Shape vane = Shape::Polygon({{-0.42f, 0.06f}, {-0.3f, 0.012f}, {-0.2f, 0.012f}, {-0.3f, 0.062f}});
    p.Outlined(
        vane | Shape::Polygon({{-0.42f, -0.06f}, {-0.3f, -0.012f}, {-0.2f, -0.012f}, {-0.3f, -0.062f}}),
        kFletching, Shade(kFletching, 0.6f), 1.2f * p.pixel());
    p.Outlined(Shape::Capsule({-0.38f, 0}, {0.3f, 0}, 0.015f, 0.015f), kShaft, Shade(kShaft, 0.6f),
               1.2f * p.pixel());
    Part(p, Shape::Polygon({{0.27f, 0.048f}, {0.42f, 0}, {0.27f, -0.048f}, {0.31f, 0}}), kArrowHead, 0.4f);
}

void Quiver(Painter& p) {
    // A leather tube on a strap, three fletchings showing at its mouth; the pivot is its middle.
    for (float x : {-0.05f, 0.0f, 0.05f})
        p.Outlined(Shape::Polygon({{x - 0.03f, 0.22f}, {x, 0.36f}, {x + 0.03f, 0.22f}}), kFletching,
                   Shade(kFletching, 0.6f), 1.2f * p.pixel());
    Part(p, Shape::Box({0, 0}, {0.085f, 0.24f}, 0.04f), kLeather, 0.25f);
    p.Fill(Shape::Box({0, 0.17f}, {0.09f, 0.025f}), kGold);
    p.Fill(Shape::Box({0, -0.15f}, {0.09f, 0.02f}), Shade(kLeather, 0.7f));
}

void Register(SpriteLibrary& lib) {
    DefineArea(lib, "quiver", {-0.11f, -0.26f}, {0.11f, 0.38f}, Quiver);
    DefineArea(lib, "horse_torso", {-0.95f, -0.45f}, {0.95f, 0.52f}, HorseTorso);
    DefineArea(lib, "horse_neck", {-0.36f, -0.3f}, {0.56f, 0.86f}, HorseNeck);
    DefineArea(lib, "horse_head", {-0.24f, -0.42f}, {0.58f, 0.38f}, HorseHead);
    DefineArea(lib, "horse_tail", {-0.58f, -0.86f}, {0.1f, 0.1f}, HorseTail);
    DefineArea(lib, "horse_leg_front_upper", {-0.16f, -0.56f}, {0.16f, 0.16f},
               [](Painter& p) { LegUpper(p, 0.13f); });
    DefineArea(lib, "horse_leg_front_lower", {-0.14f, -0.56f}, {0.16f, 0.1f},
               [](Painter& p) { LegLower(p, 0.0f); });
    DefineArea(lib, "horse_leg_back_upper", {-0.24f, -0.56f}, {0.22f, 0.22f},
               [](Painter& p) { LegUpper(p, 0.19f); });
    DefineArea(lib, "horse_leg_back_lower", {-0.16f, -0.56f}, {0.16f, 0.1f},
               [](Painter& p) { LegLower(p, -0.03f); });
    DefineArea(lib, "cowboy_torso", {-0.21f, -0.06f}, {0.23f, 0.52f}, CowboyTorso);
    DefineArea(lib, "cowboy_head", {-0.3f, -0.04f}, {0.3f, 0.48f}, CowboyHead);
    DefineArea(lib, "cowboy_arm", {-0.09f, -0.09f}, {0.4f, 0.09f}, CowboyArm);
    DefineArea(lib, "cowboy_leg", {-0.1f, -0.5f}, {0.4f, 0.1f}, CowboyLeg);
    DefineArea(lib, "bow", {-0.18f, -0.44f}, {0.06f, 0.44f}, Bow);
    DefineArea(lib, "sword", {-0.19f, -0.12f}, {0.79f, 0.12f}, Sword);
    DefineArea(lib, "arrow", {-0.44f, -0.08f}, {0.44f, 0.08f}, Arrow);
}

}  // namespace

SUNDOWN_REGISTER_SPRITES(Register);

}  // namespace art
