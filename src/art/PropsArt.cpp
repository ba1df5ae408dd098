// Level props: crates, hazards, pickups, the finish line, targets and bridge planks.
#include "art/ArtKit.h"

#include <cmath>

namespace art {
namespace {

using namespace palette;

// Layers go down back to front. The 0.39 face on the 0.5 box leaves a 0.11 frame of plank colour
// showing round the edge.
void Crate(Painter& p) {
    const Shape box = Shape::Box({0, 0}, {0.5f, 0.5f}, 0.04f);
    p.Fill(box, kPlank);
    const Shape face = Shape::Box({0, 0}, {0.39f, 0.39f});
    p.Fill(face, kRock);
    // The grooves are drawn 0.5 to each side and cut to the face, so they stop exactly at the
    // frame.
    for (float y : {-0.2f, 0.0f, 0.2f})
        p.Fill(face & Shape::Box({0, y}, {0.5f, 0.006f}), Shade(kRock, 0.75f));
    // The face's corner lies about 0.55 from the centre, so a half length of 0.62 carries the
    // brace past both corners and the intersection trims it flush.
    p.Fill(face & Shape::Box({0, 0}, {0.62f, 0.07f}, 0, 45), kPlank);  // brace
    p.Fill(box.Grown(-0.015f).TopBand(0.03f), Tint(kPlank, 0.25f));
    for (Vec2 n : {Vec2{-0.44f, -0.44f}, Vec2{0.44f, -0.44f}, Vec2{-0.44f, 0.44f}, Vec2{0.44f, 0.44f}})
        p.Fill(Shape::Circle(n, 0.025f), Color::Hex(0x9A8A70));
}

void Spikes(Painter& p) {
    for (int i = 0; i < 4; ++i) {
        // Centres fall at -0.375, -0.125, 0.125 and 0.375. The half step left at each side keeps
        // the 0.25 spacing unbroken when sprites one unit wide stand side by side.
        const float x = -0.375f + i * 0.25f;
        const Shape spike = Shape::Polygon({{x - 0.11f, 0.1f}, {x, 0.48f}, {x + 0.11f, 0.1f}});
        p.Outlined(spike, kSpike, Shade(kSpike, 0.55f), 1.2f * p.pixel());
        // Darkens the left half, since a half plane keeps the side its normal points away from.
        // Shrinking by the outline's width first keeps the shade off the outline.
        p.Fill(spike.Grown(-1.2f * p.pixel()) & Shape::HalfPlane({x, 0}, {1, 0}),
               WithAlpha(Shade(kSpike, 0.8f), 0.8f));
    }
    // Painted last so that the base, which reaches y = 0.14, hides the spikes' flat bottoms at
    // 0.1.
    Part(p, Shape::Box({0, 0.07f}, {0.5f, 0.07f}, 0.03f), kCactus);
}

void ThornBush(Painter& p) {
    Shape s = Shape::Circle({0, 0.3f}, 0.3f) | Shape::Circle({-0.25f, 0.22f}, 0.22f) |
              Shape::Circle({0.26f, 0.2f}, 0.22f);
    // Cuts the bush off at the ground; the right-hand lobe would otherwise dip to -0.02.
    s = s & Shape::HalfPlane({0, 0}, {0, -1});
    Part(p, s, kCactus, 0.2f, 0.7f);
    // Long pale thorns all round.
    for (int i = 0; i < 14; ++i) {
        // Dividing by 13, one less than the count, puts the first thorn at 9 degrees and the last
        // at exactly 171, so none points into the ground.
        const float a = kPi * (0.05f + 0.9f * i / 13.0f);
        const Vec2 dir{std::cos(a), std::sin(a)};
        // Bases sit on an ellipse flatter than it is wide, inside the bush's edge. The top thorns
        // reach about y = 0.66, which the registered area must contain.
        const Vec2 base = Vec2{0, 0.2f} + Vec2{dir.x * 0.42f, dir.y * 0.3f};
        p.Fill(Shape::Polygon({base - Vec2{-dir.y, dir.x} * 0.03f, base + dir * 0.16f,
                               base + Vec2{-dir.y, dir.x} * 0.03f}),
               kSpike);
    }
}

// The glow's alpha falls from 0.5 at the centre to 0 at radius 0.36. The coin covers it out to
// 0.29, so what shows is a faint halo starting near 0.1.
void Token(Painter& p, Color glow) {
    // A soft glow in the pickup's colour makes it read against any backdrop.
    p.Fill(Shape::Circle({0, 0}, 0.36f),
           [glow](Vec2 q) { return WithAlpha(glow, 0.5f * (1 - Mathf::Clamp01(q.Length() / 0.36f))); });
    Part(p, Shape::Circle({0, 0}, 0.29f), kGold, 0.35f, 0.7f);
    p.Fill(Shape::Circle({0, 0}, 0.235f), kToken);
    p.Fill(Shape::Circle({0, 0}, 0.235f).TopBand(0.03f), Tint(kToken, 0.2f));
}

Shape Heart(Vec2 c, float r) {
    return Shape::Circle(c + Vec2{-r * 0.5f, r * 0.3f}, r * 0.55f) |
           Shape::Circle(c + Vec2{r * 0.5f, r * 0.3f}, r * 0.55f) |
           Shape::Polygon(
               {c + Vec2{-r * 1.02f, r * 0.15f}, c + Vec2{r * 1.02f, r * 0.15f}, c + Vec2{0, -r * 0.95f}});
}

// The points walk round the zigzag outline in order; swapping two would make its edges cross.
Shape Bolt(Vec2 c, float r) {
    return Shape::Polygon({c + Vec2{0.25f, 1.0f} * r, c + Vec2{-0.45f, -0.1f} * r,
                           c + Vec2{-0.02f, -0.1f} * r, c + Vec2{-0.25f, -1.0f} * r,
                           c + Vec2{0.45f, 0.15f} * r, c + Vec2{0.03f, 0.15f} * r});
}

// The two ends must differ, since their difference gives the direction. The shaft stops 2w short
// of the tip while the head reaches 3w back, which hides the shaft's round end.
Shape ArrowGlyph(Vec2 from, Vec2 to, float w) {
    const Vec2 d = (to - from).Normalized(), n{-d.y, d.x};
    return Shape::Capsule(from, to - d * w * 2, w * 0.45f, w * 0.45f) |
           Shape::Polygon({to, to - d * w * 3 + n * w * 1.5f, to - d * w * 3 - n * w * 1.5f});
}

// The kind picks both the glow and the symbol: 0 is health, 1 stamina and 2 ammo. The coin goes
// first so the symbol lies on top.
void Pickup(Painter& p, int kind) {
    Token(p, kind == 0 ? kHealth : kind == 1 ? kStamina : kAmmo);
    if (kind == 0) Part(p, Heart({0, 0.01f}, 0.15f), kHealth, 0.35f);
    if (kind == 1) Part(p, Bolt({0, 0}, 0.17f), kStamina, 0.35f);
    if (kind == 2) {
        // Three parallel arrows joined into one shape, so they are painted as a single silhouette.
        const Shape a = ArrowGlyph({-0.14f, -0.14f}, {0.15f, 0.15f}, 0.035f) |
                        ArrowGlyph({-0.17f, -0.04f}, {0.05f, 0.18f}, 0.03f) |
                        ArrowGlyph({-0.04f, -0.17f}, {0.18f, 0.05f}, 0.03f);
        Part(p, a, kAmmo, 0.2f, 0.85f);
    }
}

void FinishLine(Painter& p) {
    const Color wood = Color::Hex(0x7A5230);
    for (float x : {-1.5f, 1.5f}) {
        Part(p, Shape::Box({x, 1.5f}, {0.08f, 1.5f}, 0.03f), wood, 0.2f);
        Part(p, Shape::Circle({x, 3.02f}, 0.1f), kGold, 0.3f);
    }
    // The banner sags a little between the posts; checkers follow the sag.
    auto sag = [](float x) { return -0.12f * (1 - (x / 1.42f) * (x / 1.42f)); };
    std::vector<Vec2> pts;
    // The top edge runs left to right and the bottom edge comes back, giving one outline that
    // doesn't cross itself. Both drop by 0.12 at the middle.
    for (float x = -1.42f; x <= 1.421f; x += 0.1f) pts.push_back({x, 2.85f + sag(x)});
    for (float x = 1.42f; x >= -1.421f; x -= 0.1f) pts.push_back({x, 2.25f + sag(x)});
    const Shape banner = Shape::Polygon(std::move(pts));
    p.Fill(banner.Moved({0.03f, -0.04f}), Color::Hex(0x000000, 0.2f));
    p.Fill(banner, [sag](Vec2 q) {
        const float s = 0.15f;
        // Floor matters left of the centre: a plain cast would round -0.5 and 0.5 both to 0 and
        // make a double-width column. Taking the sag off y bends the rows with the cloth. At
        // (-0.1, 2.5) the cell is (-1, 17), an even sum, so light; at (0.1, 2.5) it is (0, 17), so
        // dark.
        const int cx = static_cast<int>(std::floor(q.x / s)),
                  cy = static_cast<int>(std::floor((q.y - sag(q.x)) / s));
        return ((cx + cy) & 1) ? kCheckDark : kCheckLight;
    });
    p.Fill(Shape::Capsule({-1.45f, 2.86f}, {1.45f, 2.86f}, 0.02f, 0.02f), kLeather);  // rope
}

void Target(Painter& p) {
    const Color wood = Color::Hex(0x7A5230);
    Part(p,
         Shape::Capsule({-0.32f, 0.02f}, {-0.05f, 1.1f}, 0.045f, 0.04f) |
             Shape::Capsule({0.32f, 0.02f}, {0.05f, 1.1f}, 0.045f, 0.04f),
         wood, 0.2f);
    const Vec2 c{0, 1.05f};
    Part(p, Shape::Circle(c, 0.48f), Color::Hex(0xD9C08C), 0.2f);  // straw boss
    // The discs must go from largest to smallest, as each leaves only a ring of the one before it.
    p.Fill(Shape::Circle(c, 0.38f), kCheckLight);
    p.Fill(Shape::Circle(c, 0.3f), kBandana);
    p.Fill(Shape::Circle(c, 0.21f), kCheckLight);
    p.Fill(Shape::Circle(c, 0.12f), kBandana);
    p.Fill(Shape::Circle(c, 0.05f), kGold);
}

void Dummy(Painter& p) {
    const Color straw = Color::Hex(0xD9C08C), sack = Color::Hex(0xB89A6A);
    // Post and crossbar come first so the sack body covers where they meet.
    Part(p, Shape::Box({0, 0.55f}, {0.05f, 0.55f}), Color::Hex(0x7A5230), 0.2f);
    Part(p, Shape::Box({0, 0.95f}, {0.5f, 0.045f}, 0.02f), Color::Hex(0x7A5230), 0.2f);
    Part(p, Shape::Ellipse({0, 0.82f}, {0.26f, 0.36f}), sack, 0.2f);
    Part(p, Shape::Circle({0, 1.36f}, 0.17f), sack, 0.2f);
    for (float x : {-0.5f, 0.5f}) p.Fill(Shape::Circle({x, 0.95f}, 0.07f), straw);
    p.Fill(Shape::Box({0, 0.62f}, {0.27f, 0.03f}), kLeather);  // rope belt
    // Each eye is a stitched cross of two short strokes, centred 0.05 from the middle.
    p.Fill(Shape::Capsule({-0.07f, 1.4f}, {-0.03f, 1.36f}, 0.012f, 0.012f) |
               Shape::Capsule({-0.07f, 1.36f}, {-0.03f, 1.4f}, 0.012f, 0.012f),
           kHoof);
    p.Fill(Shape::Capsule({0.03f, 1.4f}, {0.07f, 1.36f}, 0.012f, 0.012f) |
               Shape::Capsule({0.03f, 1.36f}, {0.07f, 1.4f}, 0.012f, 0.012f),
           kHoof);
}

void Plank(Painter& p) {
    const Color wood = Color::Hex(0x8A5A30);
    Part(p, Shape::Box({0, 0}, {0.3f, 0.07f}, 0.02f), wood, 0.25f);
    p.Fill(Shape::Capsule({-0.22f, 0.01f}, {0.1f, 0.0f}, 0.005f, 0.005f), Shade(wood, 0.7f));
    for (float x : {-0.22f, 0.22f}) p.Fill(Shape::Circle({x, 0}, 0.018f), Color::Hex(0x9A8A70));
}

void Bottle(Painter& p) {
    // A green glass bottle hanging by its neck from a short cord.
    const Color glass = Color::Hex(0x2F7D5A, 0.9f);
    // The cord goes first so the cork covers its lower end.
    p.Fill(Shape::Capsule({0, 0.6f}, {0, 0.42f}, 0.008f, 0.008f), kLeather);  // cord
    const Shape body =
        Shape::Box({0, 0.12f}, {0.09f, 0.12f}, 0.04f) | Shape::Capsule({0, 0.22f}, {0, 0.38f}, 0.035f, 0.03f);
    Part(p, body, glass, 0.35f, 0.75f);
    p.Fill(Shape::Box({0, 0.41f}, {0.038f, 0.025f}, 0.01f), Color::Hex(0x7A5230));  // cork
    p.Fill(Shape::Capsule({-0.045f, 0.05f}, {-0.045f, 0.19f}, 0.012f, 0.01f), WithAlpha(kCheckLight, 0.45f));
}

void Beam(Painter& p) {
    // A plain timber, one unit long, for gallows and barricade posts.
    const Color wood = Color::Hex(0x7A5230);
    Part(p, Shape::Box({0, 0}, {0.5f, 0.06f}, 0.02f), wood, 0.22f);
    p.Fill(Shape::Capsule({-0.4f, 0.01f}, {0.3f, 0.005f}, 0.005f, 0.005f), Shade(wood, 0.7f));
}

void Signpost(Painter& p) {
    const Color wood = Color::Hex(0x8A5A30);
    Part(p, Shape::Box({0, 0.6f}, {0.06f, 0.6f}, 0.02f), Shade(wood, 0.85f), 0.15f);
    Part(p, Shape::Polygon({{-0.45f, 0.85f}, {0.3f, 0.85f}, {0.48f, 1.02f}, {0.3f, 1.19f}, {-0.45f, 1.19f}}),
         wood, 0.25f);
    // The arrow lies at 1.02, the board's mid height and the height of its pointed end.
    p.Fill(ArrowGlyph({-0.3f, 1.02f}, {0.25f, 1.02f}, 0.05f), Color::Hex(0x3B2416));
}

// A hanging saloon sign: a board of two planks with iron rings at its top corners (where its ropes
// tie on) and a horseshoe burnt into it.
void SaloonSign(Painter& p) {
    const Color wood = Color::Hex(0x8A5A30);
    Part(p, Shape::Box({0, 0}, {0.62f, 0.26f}, 0.03f), wood, 0.25f);
    p.Fill(Shape::Box({0, 0}, {0.58f, 0.008f}), Shade(wood, 0.6f));
    for (float x : {-0.52f, 0.52f}) {
        // Subtracting the inner circle leaves a real hole, clear of the board's top edge at 0.26,
        // so the background shows through.
        p.Fill(Shape::Circle({x, 0.3f}, 0.05f) - Shape::Circle({x, 0.3f}, 0.028f), Color::Hex(0x3A3A3A));
        for (float y : {-0.15f, 0.15f}) p.Fill(Shape::Circle({x, y}, 0.02f), Color::Hex(0x9A8A70));
    }
    const Color burnt = Color::Hex(0x3B2416);
    // The slot is narrower than the ring's hole, 0.06 against 0.1 to each side, so the shoe opens
    // downwards with its ends curling in.
    const Shape shoe = (Shape::Circle({0, 0.01f}, 0.17f) - Shape::Circle({0, 0.01f}, 0.1f)) -
                       Shape::Box({0, -0.12f}, {0.06f, 0.12f});
    p.Fill(shoe, burnt);
    for (float x : {-0.36f, 0.36f})
        p.Fill(Shape::Box({x, 0}, {0.1f, 0.02f}) | Shape::Box({x, 0}, {0.02f, 0.1f}), burnt);
}

// Each entry gives a name, the lower-left and upper-right corners in the painter's own units, and
// the painter. Standing props start at y = 0, their foot; crate, plank and beam are centred on the
// origin. A painter that grows needs its corners widened too.
void Register(SpriteLibrary& lib) {
    DefineArea(lib, "saloon_sign", {-0.66f, -0.3f}, {0.66f, 0.36f}, SaloonSign);
    DefineArea(lib, "crate", {-0.5f, -0.5f}, {0.5f, 0.5f}, Crate);
    DefineArea(lib, "spikes", {-0.5f, 0}, {0.5f, 0.5f}, Spikes);
    DefineArea(lib, "thorn_bush", {-0.62f, 0}, {0.62f, 0.72f}, ThornBush);
    // The lambdas fix the kind, because a painter is handed nothing but the Painter.
    DefineArea(lib, "pickup_health", {-0.36f, -0.38f}, {0.36f, 0.36f}, [](Painter& p) { Pickup(p, 0); });
    DefineArea(lib, "pickup_stamina", {-0.36f, -0.38f}, {0.36f, 0.36f}, [](Painter& p) { Pickup(p, 1); });
    DefineArea(lib, "pickup_ammo", {-0.36f, -0.38f}, {0.36f, 0.36f}, [](Painter& p) { Pickup(p, 2); });
    DefineArea(lib, "finish_line", {-1.62f, 0}, {1.62f, 3.15f}, FinishLine);
    DefineArea(lib, "target", {-0.52f, 0}, {0.52f, 1.56f}, Target);
    DefineArea(lib, "dummy", {-0.6f, 0}, {0.6f, 1.56f}, Dummy);
    DefineArea(lib, "plank", {-0.32f, -0.09f}, {0.32f, 0.09f}, Plank);
    DefineArea(lib, "bottle", {-0.11f, 0}, {0.11f, 0.62f}, Bottle);
    DefineArea(lib, "beam", {-0.52f, -0.08f}, {0.52f, 0.08f}, Beam);
    DefineArea(lib, "signpost", {-0.5f, 0}, {0.52f, 1.24f}, Signpost);
}

}  // namespace

SUNDOWN_REGISTER_SPRITES(Register);

}  // namespace art
