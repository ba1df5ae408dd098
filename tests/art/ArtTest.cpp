/*
 * Looks at the painted pixels of the sprite library's art. One test walks all the names and wants
 * a minimum share of solid pixels in each sprite; the other takes a fixed list of rider pieces and
 * wants paint near each pivot. Both find a sprite by name, then fetch its pixels from the same
 * library.
 */
#include "platform/render/SpriteLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every sprite of the game's art paints something visible.
TEST(Art, EverySpritePaintsSomething) {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    int checked = 0;
    for (const std::string& name : lib.Names()) {
        // Searching from position 0 only makes this a prefix test; sprites named test_ are left
        // out.
        if (name.rfind("test_", 0) == 0) continue;
        const Sprite* s = lib.Find(name);
        ASSERT_NE(s, nullptr) << name;
        const Image& img = lib.Pixels(*s);
        ASSERT_EQ(img.width(), s->width) << name;
        int opaque = 0;
        for (const Rgba8& p : img.pixels()) opaque += p.a > 128 ? 1 : 0;
        // At least a fiftieth must be solid: a 64x64 sprite has 4096 pixels, so more than 81.
        EXPECT_GT(opaque, static_cast<int>(img.pixels().size()) / 50) << name << " is almost empty";
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// The rider's pieces exist under the names the rig uses, and each turns about a point on itself
// (its joint), so rotating it never swings it away from its neighbour.
TEST(Art, RiderPiecesTurnAboutAPointOnThemselves) {
    const char* pieces[] = {"horse_torso",
                            "horse_neck",
                            "horse_head",
                            "horse_tail",
                            "horse_leg_front_upper",
                            "horse_leg_front_lower",
                            "horse_leg_back_upper",
                            "horse_leg_back_lower",
                            "cowboy_torso",
                            "cowboy_head",
                            "cowboy_arm",
                            "cowboy_leg",
                            "bow",
                            "sword",
                            "arrow"};
    SpriteLibrary& lib = SpriteLibrary::Instance();
    for (const char* name : pieces) {
        const Sprite* s = lib.Find(name);
        ASSERT_NE(s, nullptr) << name;
        const Image& img = lib.Pixels(*s);
        // The pivot is a fraction measured from the bottom, while image rows count from the top,
        // hence the flip. A pivot of (0.5, 0.25) on a 40x80 sprite is pixel (20, 60).
        const int px = static_cast<int>(s->pivot.x * s->width),
                  py = static_cast<int>((1 - s->pivot.y) * s->height);
        int near = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) near += img.At(px + dx, py + dy).a > 0 ? 1 : 0;
        EXPECT_GT(near, 0) << name << ": nothing painted at its pivot";
    }
}

}  // namespace
