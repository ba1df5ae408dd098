// UI pieces (100 pixels a unit, so a sprite's pixels are canvas units): nine-sliced panels, buttons
// and bars, round control buttons, markers, the tutorial hand, and white icons for tinting. Also
// the particle sprites, which are white too and take their colour from the particle system.
#include "art/ArtKit.h"

#include <cmath>

namespace art {
namespace {

using namespace palette;

// Used both by Px and as the density DefineUi passes on. The two must agree, or lengths given in
// Px stop matching real pixels.
constexpr float kUiPpu = 100;

// Units of a UI sprite painted at 100 pixels a unit: a pixel is 0.01.
constexpr float Px(float pixels) { return pixels / kUiPpu; }

// Takes the size in pixels and puts the pivot in the middle, so painters work around (0, 0): a 96
// by 96 icon spans -48..48 pixels each way. The default border is empty; stretchable pieces pass
// their own.
void DefineUi(SpriteLibrary& lib, const char* name, int w, int h, SpriteLibrary::Paint paint,
              SpriteBorder border = {}) {
    Define(lib, name, {Px(w), Px(h)}, {0.5f, 0.5f}, std::move(paint), kUiPpu, border);
}

Shape Rounded(const Painter& p, float inset, float radius) {
    // Half the sprite less the inset on each side: 96 pixels with an inset of 1 leaves a half size
    // of 47. The inset keeps the soft edge off the sprite's border.
    const Vec2 half = (p.hi() - p.lo()) * 0.5f - Vec2{inset, inset};
    return Shape::Box({0, 0}, half, radius);
}

void Panel(Painter& p) {
    const Shape outer = Rounded(p, Px(1), Px(22));
    p.Fill(outer, kPanelBorder);
    // Each fill covers the middle of the one before, so the order matters: what stays visible of
    // the first is a 4 pixel rim.
    p.Fill(outer.Grown(-Px(4)), WithAlpha(Shade(kPanel, 1.0f), 0.97f));
    // Subtracting one shrunken copy from another leaves a hairline 1.5 pixels wide, running
    // parallel to the rim.
    p.Fill(outer.Grown(-Px(8)) - outer.Grown(-Px(9.5f)), WithAlpha(kPanelBorder, 0.35f));
}

void Button(Painter& p, Color base) {
    const Shape outer = Rounded(p, Px(2), Px(24));
    // Painted first so the button covers all of it but the strip that sticks out below.
    p.Fill(outer.Moved({0, -Px(4)}), Color::Hex(0x000000, 0.3f));  // drop shadow
    p.Fill(outer, Shade(base, 0.62f));
    // The darker base colour stays visible as a 3 pixel edge around the face.
    const Shape face = outer.Grown(-Px(3));
    p.Fill(face, Painter::Vertical(Shade(base, 0.9f), p.lo().y, Tint(base, 0.08f), p.hi().y));
    p.Fill(face.Grown(-Px(3)).TopBand(Px(9)), WithAlpha(Tint(base, 0.35f), 0.7f));
}

void RoundButton(Painter& p) {
    // The 4 pixels held back are the room the shadow needs: at 128 pixels r is 60, and the shadow,
    // moved down by 4, just touches the bottom edge at -64.
    const float r = (p.hi().x - p.lo().x) * 0.5f - Px(4);
    p.Fill(Shape::Circle({0, -Px(4)}, r), Color::Hex(0x000000, 0.3f));
    p.Fill(Shape::Circle({0, 0}, r), kPanelBorder);
    p.Fill(Shape::Circle({0, 0}, r - Px(5)),
           Painter::Vertical(Shade(kPanel, 1.0f), -r, Tint(Shade(kPanel, 1.0f), 0.12f), r));
    p.Fill(Shape::Circle({0, 0}, r - Px(9)).TopBand(Px(10)), Color::Hex(0xFFFFFF, 0.08f));
}

void Bar(Painter& p) {
    const float h = (p.hi().y - p.lo().y) * 0.5f;
    // The radius equals the half height left after the inset (16 - 1 = 15 for a 32 pixel bar), so
    // the ends are full half circles. White lets the image colour set the bar's colour.
    p.Fill(Rounded(p, Px(1), h - Px(1)), Color::White());
    p.Fill(Rounded(p, Px(4), h - Px(4)).TopBand(Px(5)), Color::Hex(0xFFFFFF, 0.0f));
}

void BarFrame(Painter& p) {
    const float h = (p.hi().y - p.lo().y) * 0.5f;
    // Same inset and radius as Bar, so the two outlines match when drawn at the same size.
    const Shape outer = Rounded(p, Px(1), h - Px(1));
    p.Fill(outer, kPanelBorder);
    p.Fill(outer.Grown(-Px(3)), Color::Hex(0x1E120A, 0.85f));
}

void Hand(Painter& p) {
    // A gloved cowboy hand pointing up, fingertip at the top centre: tan leather with a darker
    // seam down the finger, the gauntlet's flared cuff below with a fringe.
    const Color glove = kHat;
    const Color seam = Shade(glove, 0.55f);
    // The upper end has radius 14, so the fingertip reaches y = 69 pixels, 11 below the top of the
    // 160 pixel sprite. Anything that aims with the fingertip depends on this.
    const Shape finger = Shape::Capsule({0, Px(55)}, {0, Px(5)}, Px(14), Px(15));
    const Shape palm = Shape::Box({Px(14), Px(-20)}, {Px(31), Px(30)}, Px(16));
    const Shape knuckles = Shape::Circle({Px(22), Px(4)}, Px(13)) | Shape::Circle({Px(39), Px(-2)}, Px(12));
    const Shape thumb = Shape::Capsule({Px(-14), Px(-8)}, {Px(-29), Px(10)}, Px(12), Px(11));
    // Joined into one shape before painting, so the dark outline runs around the whole hand and
    // not around each part.
    const Shape hand = finger | palm | knuckles | thumb;
    p.Outlined(hand, glove, Shade(glove, 0.4f), Px(3.5f));
    // Pulled in by the outline's width first, which keeps the shading off the outline.
    p.Fill(hand.Grown(-Px(3.5f)).BottomBand(Px(8)), WithAlpha(Shade(glove, 0.8f), 0.8f));
    p.Fill(Shape::Capsule({Px(-5), Px(52)}, {Px(-5), Px(22)}, Px(2.5f), Px(2.5f)),
           WithAlpha(Tint(glove, 0.5f), 0.7f));  // light on the finger
    p.Fill(Shape::Capsule({Px(6), Px(40)}, {Px(6), Px(10)}, Px(1.5f), Px(1.5f)), seam);
    p.Fill(Shape::Capsule({Px(18), Px(-2)}, {Px(34), Px(-8)}, Px(1.5f), Px(1.5f)), seam);
    // The top edge at -44 overlaps the palm, which ends at -50, so no gap shows at the wrist. It
    // has to be painted after the hand to cover that join.
    const Shape cuff = Shape::Polygon({{Px(-14), Px(-44)}, {Px(42), Px(-44)}, {Px(52), Px(-74)}, {Px(-24), Px(-74)}});
    p.Outlined(cuff, kLeather, Shade(kLeather, 0.5f), Px(3));
    for (int i = 0; i < 7; ++i) {
        // Seven strands 11 pixels apart, from x = -18 to 48, inside the cuff's lower edge of
        // -24..52. Their round ends reach -80, exactly the bottom of the sprite.
        const float x = Px(-18 + 11.0f * static_cast<float>(i));
        p.Fill(Shape::Capsule({x, Px(-70)}, {x - Px(2), Px(-78)}, Px(2.5f), Px(2)), Shade(kLeather, 0.7f));
    }
    p.Fill(Shape::Capsule({Px(-12), Px(-50)}, {Px(40), Px(-50)}, Px(1.5f), Px(1.5f)), kGold);  // stitching
}

void Plate(Painter& p) {
    // A light parchment tag, so dark text and the black/green lamp read on it.
    const Shape outer = Rounded(p, Px(1), Px(16));
    p.Fill(outer.Moved({0, -Px(3)}), Color::Hex(0x000000, 0.3f));
    p.Fill(outer, Shade(kPanelBorder, 0.7f));
    p.Fill(outer.Grown(-Px(4)), Painter::Vertical(Color::Hex(0xE9D3A6), p.lo().y, Color::Hex(0xF7EBD0), p.hi().y));
    // The same hairline as on Panel, but stronger, to show against the light parchment.
    p.Fill(outer.Grown(-Px(8)) - outer.Grown(-Px(9.5f)), WithAlpha(kPanelBorder, 0.6f));
}

// --- white icons, tinted by the image colour ---
void Heart(Painter& p) {
    // The shape scales with r. The lobes' radius of 0.56 r is more than their 0.5 r offset, so
    // they overlap in the middle, and the triangle's upper corners at 1.04 r land almost on the
    // lobes' outer edges, giving a smooth side.
    const float r = Px(34);
    p.Fill(Shape::Circle({-r * 0.5f, r * 0.35f}, r * 0.56f) |
               Shape::Circle({r * 0.5f, r * 0.35f}, r * 0.56f) |
               Shape::Polygon({{-r * 1.04f, r * 0.2f}, {r * 1.04f, r * 0.2f}, {0, -r * 0.98f}}),
           Color::White());
}
void Bolt(Painter& p) {
    // Corners are given in units of r, so this one number sizes the icon; the tips at 40 pixels
    // leave a margin of 8.
    const float r = Px(40);
    p.Fill(Shape::Polygon({Vec2{0.25f, 1.0f} * r, Vec2{-0.45f, -0.1f} * r, Vec2{-0.02f, -0.1f} * r,
                           Vec2{-0.25f, -1.0f} * r, Vec2{0.45f, 0.15f} * r, Vec2{0.03f, 0.15f} * r}),
           Color::White());
}
// At 0 degrees the chevron points right, with both arms running back at 45 degrees for `size`
// along each axis. Turning is about the tip, which stays where the caller put it: 90 points up,
// 180 left.
Shape Chevron(Vec2 tip, float size, float thickness, float degrees) {
    const Vec2 a = tip + Vec2{-size, size}, b = tip + Vec2{-size, -size};
    return (Shape::Capsule(a, tip, thickness, thickness) | Shape::Capsule(b, tip, thickness, thickness))
        .Turned(degrees, tip);
}
void ArrowIcon(Painter& p) {
    // The icon is symmetric about the line x = y, so an edit to one corner needs the same edit
    // with x and y swapped. The shaft runs on past the head's base to avoid a seam.
    const Shape shaft = Shape::Capsule({Px(-34), Px(-34)}, {Px(24), Px(24)}, Px(5), Px(5));
    const Shape head = Shape::Polygon({{Px(38), Px(38)}, {Px(6), Px(30)}, {Px(30), Px(6)}});
    const Shape vanes = Shape::Polygon(
        {{Px(-40), Px(-20)}, {Px(-30), Px(-30)}, {Px(-20), Px(-40)}, {Px(-34), Px(-40)}, {Px(-40), Px(-34)}});
    p.Fill(shaft | head | vanes, Color::White());
}
void SwordIcon(Painter& p) {
    // Also symmetric about x = y; the guard crosses that line at (-18, -18), covering the join of
    // blade and grip.
    const Shape blade = Shape::Polygon(
        {{Px(-22), Px(-14)}, {Px(30), Px(38)}, {Px(40), Px(40)}, {Px(38), Px(30)}, {Px(-14), Px(-22)}});
    const Shape guard = Shape::Capsule({Px(-30), Px(-6)}, {Px(-6), Px(-30)}, Px(5), Px(5));
    const Shape grip = Shape::Capsule({Px(-20), Px(-20)}, {Px(-34), Px(-34)}, Px(5), Px(5)) |
                       Shape::Circle({Px(-37), Px(-37)}, Px(7));
    p.Fill(blade | guard | grip, Color::White());
}
void Play(Painter& p) {
    // Growing adds 3 pixels all round, so the icon is larger than these corners suggest.
    p.Fill(Shape::Polygon({{Px(-24), Px(-32)}, {Px(34), 0}, {Px(-24), Px(32)}}).Grown(Px(3)), Color::White());
}
void Pause(Painter& p) {
    p.Fill(Shape::Box({Px(-15), 0}, {Px(8), Px(30)}, Px(3)) | Shape::Box({Px(15), 0}, {Px(8), Px(30)}, Px(3)),
           Color::White());
}
void Restart(Painter& p) {
    const Shape ring = Shape::Circle({0, 0}, Px(30)) - Shape::Circle({0, 0}, Px(20));
    // A wedge from the centre, about 6 to 45 degrees, that reaches well past the ring's outer
    // radius of 30 and so cuts clean through it.
    const Shape gap = Shape::Polygon({{0, 0}, {Px(50), Px(50)}, {Px(50), Px(5)}});
    // The arrowhead is added after the cut, or the wedge would take a piece out of it. It sits at
    // the upper end of the gap and points clockwise.
    p.Fill((ring - gap) | Shape::Polygon({{Px(16), Px(40)}, {Px(42), Px(20)}, {Px(12), Px(12)}}),
           Color::White());
}
void Note(Painter& p) {
    // The right note sits 8 pixels higher than the left. The last two polygons share the edge from
    // (-8, 24) to (40, 38), so together they make one slanted beam 20 pixels thick.
    p.Fill(Shape::Ellipse({Px(-16), Px(-24)}, {Px(14), Px(11)}).Turned(-20, {Px(-16), Px(-24)}) |
               Shape::Ellipse({Px(24), Px(-16)}, {Px(14), Px(11)}).Turned(-20, {Px(24), Px(-16)}) |
               Shape::Box({Px(-4), Px(4)}, {Px(4), Px(28)}) | Shape::Box({Px(36), Px(12)}, {Px(4), Px(28)}) |
               Shape::Polygon({{Px(-8), Px(24)}, {Px(40), Px(38)}, {Px(40), Px(26)}, {Px(-8), Px(12)}}) |
               Shape::Polygon({{Px(-8), Px(32)}, {Px(40), Px(46)}, {Px(40), Px(38)}, {Px(-8), Px(24)}}),
           Color::White());
}
void Speaker(Painter& p) {
    const Shape body =
        Shape::Box({Px(-26), 0}, {Px(10), Px(12)}) |
        Shape::Polygon({{Px(-18), Px(12)}, {Px(4), Px(30)}, {Px(4), Px(-30)}, {Px(-18), Px(-12)}});
    Shape waves = body;
    // Each pass adds an arc 6 pixels wide, 16..22 and then 30..36 from the centre at x = 4. The
    // triangle keeps just the part within about 42 degrees of straight right.
    for (float r : {18.0f, 32.0f})
        waves = waves | ((Shape::Circle({Px(4), 0}, Px(r + 4)) - Shape::Circle({Px(4), 0}, Px(r - 2))) &
                         Shape::Polygon({{Px(4), 0}, {Px(60), Px(50)}, {Px(60), Px(-50)}}));
    p.Fill(waves, Color::White());
}
void Cross(Painter& p) {
    p.Fill(Shape::Capsule({Px(-26), Px(-26)}, {Px(26), Px(26)}, Px(8), Px(8)) |
               Shape::Capsule({Px(-26), Px(26)}, {Px(26), Px(-26)}, Px(8), Px(8)),
           Color::White());
}
void Check(Painter& p) {
    // Both strokes share the point (-8, -22) and the same radius, which gives a round elbow
    // without a notch.
    p.Fill(Shape::Capsule({Px(-28), 0}, {Px(-8), Px(-22)}, Px(8), Px(8)) |
               Shape::Capsule({Px(-8), Px(-22)}, {Px(30), Px(26)}, Px(8), Px(8)),
           Color::White());
}
// The ghost rider's switch: a sheet ghost under a cowboy hat.
void Ghost(Painter& p) {
    // The box is as wide as the circle, 22 each side, so the dome runs straight down into the
    // sheet.
    Shape sheet = Shape::Circle({0, Px(2)}, Px(22)) | Shape::Box({0, Px(-14)}, {Px(22), Px(16)});
    // The circles are centred 2 pixels below the hem at -30, so each bites 5 pixels into it and
    // leaves a wavy edge.
    for (float x : {-15.0f, 0.0f, 15.0f}) sheet = sheet - Shape::Circle({Px(x), Px(-32)}, Px(7));
    // The eyes are real holes: with a single tint colour, only the background showing through can
    // set them apart.
    sheet = sheet - Shape::Ellipse({Px(-8), Px(2)}, {Px(4), Px(6)}) -
            Shape::Ellipse({Px(8), Px(2)}, {Px(4), Px(6)});
    const Shape hat =
        Shape::Box({0, Px(24)}, {Px(30), Px(3)}, Px(3)) | Shape::Box({0, Px(32)}, {Px(14), Px(8)}, Px(3));
    p.Fill(sheet | hat, Color::White());
}
void Boot(Painter& p) {
    p.Fill(Shape::Polygon({{Px(-22), Px(36)},
                           {Px(8), Px(36)},
                           {Px(8), Px(-6)},
                           {Px(34), Px(-16)},
                           {Px(38), Px(-30)},
                           {Px(-22), Px(-30)}})
               .Grown(Px(3)),
           Color::White());
    p.Fill(Shape::Circle({Px(-26), Px(-22)}, Px(8)), Color::White());
}

void SoftParticle(Painter& p) {
    const float r = (p.hi().x - p.lo().x) * 0.5f;
    p.Fill(Shape::Circle({0, 0}, r), [r](Vec2 q) {
        const float t = Mathf::Clamp01(q.Length() / r);
        // Full at the centre, about 0.64 halfway out and 0 at the rim, so overlapping particles
        // show no hard edge.
        return Color{1, 1, 1, (1 - t * t) * (1 - t * 0.3f)};
    });
}

void Streak(Painter& p) {
    const float half = (p.hi().x - p.lo().x) * 0.5f;
    // Bright head at +x, fading tail towards -x.
    p.Fill(Shape::Capsule({-half * 0.95f, 0}, {half * 0.8f, 0}, Px(1), Px(7)), [half](Vec2 q) {
        // Opacity grows evenly along the length, from 0 at the left edge to 0.95 at the right,
        // 0.475 in the middle. The capsule also widens from a radius of 1 to 7 pixels, just inside
        // the 16 pixel height.
        return Color{1, 1, 1, Mathf::Clamp01((q.x + half) / (2 * half)) * 0.95f};
    });
}

void Register(SpriteLibrary& lib) {
    // The border must cover the whole rounded corner, or stretching distorts it: here inset 1 plus
    // radius 22 is 23, within 30. A larger radius in Panel may need a larger border here.
    DefineUi(lib, "ui_panel", 96, 96, Panel, {30, 30, 30, 30});
    DefineUi(lib, "ui_button", 96, 96, [](Painter& p) { Button(p, kButton); }, {32, 32, 32, 32});
    DefineUi(lib, "ui_button_round", 128, 128, RoundButton);
    // These borders take up nearly all of the 32 pixel height, leaving a thin strip to stretch
    // between the rounded parts.
    DefineUi(lib, "ui_bar", 64, 32, Bar, {16, 16, 15, 15});
    DefineUi(lib, "ui_bar_frame", 64, 32, BarFrame, {16, 16, 15, 15});
    DefineUi(lib, "ui_circle", 64, 64, [](Painter& p) {
        p.Fill(Shape::Circle({0, 0}, Px(30)), Color::White());
    });
    DefineUi(lib, "ui_ring", 64, 64, [](Painter& p) {
        p.Fill(Shape::Circle({0, 0}, Px(30)) - Shape::Circle({0, 0}, Px(22)), Color::White());
    });
    DefineUi(lib, "ui_plate", 96, 96, Plate, {28, 28, 28, 28});
    DefineUi(lib, "ui_hand", 128, 160, Hand);
    DefineUi(lib, "icon_heart", 96, 96, Heart);
    DefineUi(lib, "icon_bolt", 96, 96, Bolt);
    DefineUi(lib, "icon_arrow", 96, 96, ArrowIcon);
    DefineUi(lib, "icon_sword", 96, 96, SwordIcon);
    DefineUi(lib, "icon_right", 96, 96, [](Painter& p) {
        p.Fill(Chevron({Px(18), 0}, Px(26), Px(8), 0), Color::White());
    });
    // The mirror image of icon_right: the tip's x changes sign and the chevron turns by 180.
    DefineUi(lib, "icon_left", 96, 96, [](Painter& p) {
        p.Fill(Chevron({Px(-18), 0}, Px(26), Px(8), 180), Color::White());
    });
    DefineUi(lib, "icon_jump", 96, 96, [](Painter& p) {
        // The tips are 24 pixels apart, equal to the arm size, so the two chevrons stack evenly
        // above the bar.
        p.Fill(Chevron({0, Px(26)}, Px(24), Px(7), 90) | Chevron({0, Px(2)}, Px(24), Px(7), 90),
               Color::White());
        p.Fill(Shape::Box({0, Px(-30)}, {Px(30), Px(5)}, Px(4)), Color::White());
    });
    DefineUi(lib, "icon_dash", 96, 96, [](Painter& p) {
        p.Fill(Chevron({Px(4), 0}, Px(22), Px(7), 0) | Chevron({Px(32), 0}, Px(22), Px(7), 0),
               Color::White());
        // Two strokes of equal length, the lower one set back by 4 pixels; its round end touches
        // the sprite's left edge at -48.
        p.Fill(Shape::Capsule({Px(-40), Px(14)}, {Px(-22), Px(14)}, Px(4), Px(4)) |
                   Shape::Capsule({Px(-44), Px(-14)}, {Px(-26), Px(-14)}, Px(4), Px(4)),
               Color::White());
    });
    DefineUi(lib, "icon_run", 96, 96, Boot);
    DefineUi(lib, "icon_play", 96, 96, Play);
    DefineUi(lib, "icon_pause", 96, 96, Pause);
    DefineUi(lib, "icon_restart", 96, 96, Restart);
    DefineUi(lib, "icon_music", 96, 96, Note);
    DefineUi(lib, "icon_sound", 96, 96, Speaker);
    DefineUi(lib, "icon_cross", 96, 96, Cross);
    DefineUi(lib, "icon_check", 96, 96, Check);
    DefineUi(lib, "icon_ghost", 96, 96, Ghost);
    // The particles bypass DefineUi and give their size in units. This one is 32 pixels across at
    // its own density, so its painter measures from the sprite's bounds and not with Px.
    Define(lib, "particle_soft", {0.5f, 0.5f}, {0.5f, 0.5f}, SoftParticle, 64);
    Define(lib, "particle_streak", {1.0f, 0.16f}, {0.5f, 0.5f}, Streak, 100);
}

}  // namespace

// Register and the painters have internal linkage, so this line is what makes the sprites
// reachable from outside.
SUNDOWN_REGISTER_SPRITES(Register);

}  // namespace art
