// Particle sprites, painted white so each effect tints them its own colour: a soft puff of a few
// overlapping lobes (dust, the jump cloud) and a tapered streak, pointing along +x (dash).
#include "art/ArtKit.h"

namespace art {
namespace {

void Puff(Painter& p) {
    const Color core = Color::White(), rim{1, 1, 1, 0.55f};
    const Shape lobes = Shape::Circle({-0.14f, -0.06f}, 0.3f) | Shape::Circle({0.16f, -0.04f}, 0.28f) |
                        Shape::Circle({0.02f, 0.14f}, 0.3f);
    p.Fill(lobes, rim);
    p.Fill(Shape::Circle({-0.08f, 0.02f}, 0.22f) | Shape::Circle({0.1f, 0.06f}, 0.18f), core);
}

void Streak(Painter& p) {
    p.Fill(Shape::Capsule({-0.46f, 0}, {0.42f, 0}, 0.015f, 0.07f), Color{1, 1, 1, 0.6f});
    p.Fill(Shape::Capsule({-0.2f, 0}, {0.42f, 0}, 0.01f, 0.045f), Color::White());
}

void Register(SpriteLibrary& lib) {
    DefineArea(lib, "fx_puff", {-0.5f, -0.5f}, {0.5f, 0.5f}, Puff);
    DefineArea(lib, "fx_streak", {-0.5f, -0.1f}, {0.5f, 0.1f}, Streak);
}

}  // namespace

SUNDOWN_REGISTER_SPRITES(Register);

}  // namespace art
