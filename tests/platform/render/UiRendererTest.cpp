/*
 * Draws small UI scenes and judges them by the pixels that come out. SetUp puts one canvas in the
 * scene; each test hangs elements under it, sets component fields directly and calls Draw for a
 * frame, whose pixels are compared with the expected colours. Several tests change a field and
 * draw again, so their later checks build on the state left by the earlier ones. Positions count
 * from the bottom-left corner, in the layout as in the probes.
 */
#include "RenderFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace {

// A 320x180 frame with a canvas at one canvas unit per pixel.
class UiRendererTest : public ::testing::Test, public RenderFixture {
protected:
    // Checks that nothing was drawn compare against this, so it must equal the colour the frame is
    // cleared to.
    const Rgba8 bg = Rgba8::From(Color::Hex(0x102030));
    Canvas* canvas = nullptr;
    void SetUp() override {
        SceneObject* c = scene.CreateObject("Canvas");
        canvas = c->AddComponent<Canvas>();
        canvas->referenceResolution = {0, 0};
    }
    // An element at pixel rectangle (x, y, w, h), origin bottom-left.
    UiImage* Image(const char* name, float x, float y, float w, float h, Color color,
                   Transform* parent = nullptr) {
        SceneObject* o = scene.CreateObject(name, parent ? parent : &canvas->transform());
        auto* rt = o->AddComponent<RectTransform>();
        // With both anchors and the pivot at the lower-left corner, anchoredPosition is the offset
        // from the parent's corner and sizeDelta is the full size, so the arguments can be used as
        // they are.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        auto* img = o->AddComponent<UiImage>();
        img->color = color;
        return img;
    }
    // Pixels of `img` inside the rectangle (x, y, w, h) (origin bottom-left) that are near `c`.
    static int Count(const ::Image& img, int x, int y, int w, int h, Rgba8 c) {
        int n = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) n += Near(img.AtFromBottom(i, j), c) ? 1 : 0;
        return n;
    }
};

TEST_F(UiRendererTest, FillAmountCoversThatPartOfTheRectangle) {
    const Color red = Color::Hex(0xE74C3C);
    struct Case {
        ImageFillMethod method;
        float fill;
        const char* sprite;
    };
    const Case cases[] = {{ImageFillMethod::Horizontal, 0.5f, ""},
                          {ImageFillMethod::Vertical, 0.5f, ""},
                          {ImageFillMethod::Horizontal, 0.25f, ""},
                          {ImageFillMethod::Horizontal, 0.5f, "test_solid"},
                          {ImageFillMethod::Horizontal, 0.0f, ""}};
    // White, so that the image's colour comes through the sprite unchanged and the same red can be
    // counted in every case.
    DefineSolidSprite("test_solid", Color::White());
    UiImage* img = Image("Bar", 100, 40, 120, 80, red);
    for (const Case& c : cases) {
        img->fillMethod = c.method;
        img->fillAmount = c.fill;
        img->sprite = c.sprite;
        // The :: is needed: inside the fixture, plain Image is the helper method, which hides the
        // type.
        const ::Image shot = Draw();
        const int covered = Count(shot, 100, 40, 120, 80, Rgba8::From(red));
        // Half of 120x80 is 4800 pixels. The slack of 120 is one row of the bar, enough for a
        // vertical fill whose edge lands a pixel off.
        EXPECT_NEAR(covered, c.fill * 120 * 80, 120) << c.fill << " " << c.sprite;
        // The covered part starts at the left (horizontal) or the bottom (vertical).
        EXPECT_EQ(Near(shot.AtFromBottom(102, 42), Rgba8::From(red)), c.fill > 0);
        // Just inside the top-right corner at (220, 120), which no case reaches as the largest
        // fill is a half.
        EXPECT_TRUE(Near(shot.AtFromBottom(217, 117), bg));
        EXPECT_EQ(Count(shot, 0, 0, 100, 180, Rgba8::From(red)), 0);  // nothing outside
    }
}

TEST_F(UiRendererTest, CanvasGroupAlphaFadesEverythingBelowIt) {
    UiImage* panel = Image("Panel", 40, 40, 100, 100, Color::White());
    // The child is placed from the panel's corner, so it covers 50 to 80 on both axes of the
    // frame.
    Image("Child", 10, 10, 30, 30, Color::Hex(0xE74C3C), &panel->transform());
    auto* group = panel->gameObject().AddComponent<CanvasGroup>();
    const Rgba8 white{255, 255, 255, 255};
    group->alpha = 0;
    ::Image shot = Draw();
    EXPECT_EQ(Count(shot, 0, 0, 320, 180, bg), 320 * 180);  // nothing at all
    group->alpha = 0.5f;
    shot = Draw();
    // On the panel but clear of the child, so only white over the background is measured: for red,
    // (255 + 16) / 2 = 135.
    const Rgba8 half = shot.AtFromBottom(120, 120);
    EXPECT_NEAR(half.r, (255 + bg.r) / 2, 3);
    EXPECT_NEAR(half.b, (255 + bg.b) / 2, 3);
    group->alpha = 1;
    shot = Draw();
    EXPECT_TRUE(Near(shot.AtFromBottom(120, 120), white));
    EXPECT_TRUE(Near(shot.AtFromBottom(60, 60), Rgba8::From(Color::Hex(0xE74C3C))));  // child on top
}

TEST_F(UiRendererTest, ButtonsShowTheirPressedTint) {
    UiImage* img = Image("Button", 40, 40, 80, 40, Color::White());
    auto* button = img->gameObject().AddComponent<Button>();
    button->pressedColor = Color::Hex(0x8E2A20);
    // The centre of the button. Its image is white, so the pixel shows the tint itself.
    EXPECT_TRUE(Near(Draw().AtFromBottom(80, 60), {255, 255, 255, 255}));
    PointerEventData press;
    // The handlers are called directly, with no event system in the scene path, so only the tint
    // and its drawing are under test.
    button->OnPointerDown(press);
    EXPECT_TRUE(Near(Draw().AtFromBottom(80, 60), Rgba8::From(Color::Hex(0x8E2A20))));
    button->OnPointerUp(press);
    button->interactable = false;
    const Rgba8 disabled = Draw().AtFromBottom(80, 60);
    EXPECT_LT(disabled.r, 255);  // the disabled tint shows too
}

TEST_F(UiRendererTest, TextIsDrawnInsideItsRectangleInItsColour) {
    SceneObject* o = scene.CreateObject("Label", &canvas->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {20, 60};
    rt->sizeDelta = {280, 60};
    auto* text = o->AddComponent<Text>();
    text->text = "YOU WIN!";
    text->fontSize = 40;
    text->bold = true;
    text->color = Color::Hex(0xFFF3DC);
    const ::Image shot = Draw();
    const int inside = Count(shot, 20, 60, 280, 60, Rgba8::From(Color::Hex(0xFFF3DC)));
    // A low bound out of 16800 pixels: smoothed glyph edges blend with the background and need not
    // count as the text colour.
    EXPECT_GT(inside, 300);  // solid glyph strokes
    // The strip stops 5 pixels below the rectangle's lower edge at 60.
    EXPECT_EQ(Count(shot, 0, 0, 320, 55, Rgba8::From(Color::Hex(0xFFF3DC))), 0);
    text->text.clear();
    EXPECT_EQ(Count(Draw(), 20, 60, 280, 60, Rgba8::From(Color::Hex(0xFFF3DC))), 0);
}

TEST_F(UiRendererTest, NineSlicedSpritesKeepTheirCornersAtAnySize) {
    // A 3x3-pixel-cell sprite: a 2-pixel red border around a white middle, border marked.
    SpriteLibrary::Instance().Define({"test_nine", 12, 12, {0.5f, 0.5f}, 100, {4, 4, 4, 4}, [](Painter& p) {
                                          // At 100 pixels a unit the outer box, given by half
                                          // extents, is 12 pixels wide and the inner one 4. That
                                          // leaves a red ring 4 pixels wide, matching the marked
                                          // border of 4.
                                          p.Fill(Shape::Box({0, 0}, {0.06f, 0.06f}), Color::Hex(0xE74C3C));
                                          p.Fill(Shape::Box({0, 0}, {0.02f, 0.02f}), Color::White());
                                      }});
    UiImage* img = Image("Panel", 20, 20, 200, 120, Color::White());
    img->sprite = "test_nine";
    const ::Image shot = Draw();
    EXPECT_TRUE(Near(shot.AtFromBottom(21, 21), Rgba8::From(Color::Hex(0xE74C3C))));  // corner stays red
    EXPECT_TRUE(Near(shot.AtFromBottom(120, 80), {255, 255, 255, 255}));  // middle stretched white
    EXPECT_TRUE(Near(shot.AtFromBottom(120, 138), Rgba8::From(Color::Hex(0xE74C3C))));  // top edge thin
    // Ten pixels below the top edge at 140. Plain stretching would scale the ring tenfold in
    // height, to 40 pixels, and leave this point red; slicing keeps it thin.
    EXPECT_TRUE(Near(shot.AtFromBottom(120, 130), {255, 255, 255, 255}));
}

}  // namespace
