#pragma once
// The game's palette and the few drawing habits every sprite shares: flat fills, a thin darker
// outline, a soft highlight along the top edge and a shade along the bottom. Sprites are painted at
// 64 pixels a unit (about the screen's scale at the usual zoom), backgrounds lower.
#include "platform/Math.h"
#include "platform/render/Painter.h"
#include "platform/render/Shape.h"
#include "platform/render/SpriteLibrary.h"

#include <initializer_list>
#include <string>

namespace art {

namespace palette {
constexpr Color kSkyTop = Color::Hex(0x2B1B4A);
constexpr Color kSkyMiddle = Color::Hex(0x8E3B6F);
constexpr Color kSkyHorizon = Color::Hex(0xF39A3C);
constexpr Color kSun = Color::Hex(0xFFD27A);
constexpr Color kSunHalo = Color::Hex(0xF7B35A);
constexpr Color kMesa = Color::Hex(0x5A3557);
constexpr Color kHills = Color::Hex(0x7A4A45);
constexpr Color kGround = Color::Hex(0x9C6B3F);
constexpr Color kGroundRim = Color::Hex(0xC68E52);
constexpr Color kRock = Color::Hex(0x6E4B2E);
constexpr Color kPlank = Color::Hex(0x4A311E);
constexpr Color kCactus = Color::Hex(0x2F5D3A);
constexpr Color kCactusShade = Color::Hex(0x1E3B26);
constexpr Color kSpike = Color::Hex(0xE8D9B0);
constexpr Color kHorse = Color::Hex(0x8B4A2B);
constexpr Color kMane = Color::Hex(0x3B2416);
constexpr Color kHoof = Color::Hex(0x2A1A10);
constexpr Color kHat = Color::Hex(0xC8A165);
constexpr Color kShirt = Color::Hex(0x3D6FA3);
constexpr Color kBandana = Color::Hex(0xC0392B);
constexpr Color kTrousers = Color::Hex(0x4B3A2A);
constexpr Color kSkin = Color::Hex(0xE0AC7E);
constexpr Color kShaft = Color::Hex(0xD9C08C);
constexpr Color kArrowHead = Color::Hex(0xB0B0B0);
constexpr Color kFletching = Color::Hex(0xC0392B);
constexpr Color kHealth = Color::Hex(0xE74C3C);
constexpr Color kStamina = Color::Hex(0xF1C40F);
constexpr Color kAmmo = Color::Hex(0xECF0F1);
constexpr Color kToken = Color::Hex(0x2C3E50);
constexpr Color kCheckLight = Color::Hex(0xF5F5F5);
constexpr Color kCheckDark = Color::Hex(0x222222);
constexpr Color kPanel = Color::Hex(0x3B2416, 0.92f);
constexpr Color kPanelBorder = Color::Hex(0xC68E52);
constexpr Color kText = Color::Hex(0xFFF3DC);
constexpr Color kButton = Color::Hex(0xC0392B);
constexpr Color kButtonPressed = Color::Hex(0x8E2A20);
constexpr Color kLeather = Color::Hex(0x6E4B2E);
constexpr Color kGold = Color::Hex(0xE3B04B);
constexpr Color kSteel = Color::Hex(0xC9CED6);
}  // namespace palette

constexpr float kPixelsPerUnit = 64;

// rgb times k (k < 1 darkens), alpha kept.
constexpr Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
// Towards white by t.
constexpr Color Tint(Color c, float t) { return Mathf::Lerp(c, Color{1, 1, 1, c.a}, t); }
constexpr Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// A body part: filled, outlined in a darker shade, lit along the top and shaded along the bottom.
void Part(Painter& p, const Shape& s, Color base, float light = 0.22f, float shade = 0.8f);

// Defines a sprite whose size is given in units (painted at `ppu` pixels a unit).
void Define(SpriteLibrary& lib, std::string name, Vec2 sizeUnits, Vec2 pivot, SpriteLibrary::Paint paint,
            float ppu = kPixelsPerUnit, SpriteBorder border = {});

// Defines a sprite by its area in units around the pivot: lo is the bottom-left corner, hi the
// top-right, the pivot at (0, 0). Paint functions then draw in those same coordinates.
void DefineArea(SpriteLibrary& lib, std::string name, Vec2 lo, Vec2 hi, SpriteLibrary::Paint paint,
                float ppu = kPixelsPerUnit);

// A stroke through several points (joined capsules) whose radius blends from r0 to r1.
Shape Stroke(std::initializer_list<Vec2> points, float r0, float r1);

// A point on the cubic Bezier curve a-b-c-d at t (0..1).
Vec2 Bezier(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float t);
// A smooth band along the curve a-b-c-d whose half-width at t is width(t); `jag` adds that many
// pointed locks along its left side (hair: manes, tails), 0 for none.
Shape Ribbon(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float (*width)(float), int jag = 0, float jagDepth = 0);

}  // namespace art
