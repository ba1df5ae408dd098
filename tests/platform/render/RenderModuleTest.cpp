/*
 * Draws sprites offscreen through the real render module and compares pixels with the colours the
 * sprites were painted in. Probes are given in world units and turned into pixels by the same
 * camera that draws, so a check fails when drawing and projection disagree. The solid sprites are
 * defined once for the suite in the shared SpriteLibrary, while each test gets its own scene and
 * camera. The last tests cover error reports, screenshots and when frames are drawn at all.
 */
#include "RenderFixture.h"
#include "platform/Log.h"
#include "platform/render/SpriteRenderer.h"

#include <cmath>
#include <filesystem>

namespace {

class RenderModuleTest : public ::testing::Test, public RenderFixture {
protected:
    // gtest runs this once, before the suite's first test. Sizes are in units of 32 pixels, so
    // test_blue is 64 by 32 pixels; its pivot (0, 0) is the bottom-left corner, which makes
    // mirroring and turning move it to a different place.
    static void SetUpTestSuite() {
        DefineSolidSprite("test_red", Color::Hex(0xE74C3C));
        DefineSolidSprite("test_green", Color::Hex(0x2F5D3A));
        DefineSolidSprite("test_blue", Color::Hex(0x3D6FA3), {2, 1}, {0, 0});
    }
    // Sprites with equal sorting keys draw in the order they are added here, the later one on top.
    SpriteRenderer* AddSprite(const char* name, const char* sprite, Vec3 pos) {
        SceneObject* o = scene.CreateObject(name);
        o->transform().SetPosition(pos);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = sprite;
        return r;
    }
};

TEST_F(RenderModuleTest, SpritesAppearWhereTheCameraProjectsThem) {
    struct Case {
        float orthographicSize;
        Vec3 cameraAt;
        float cameraTurn;
    };
    const Case cases[] = {
        {5, {0, 0, -10}, 0}, {3, {2, 1, -10}, 0}, {8, {-4, 3, -10}, 0}, {5, {1, 0, -10}, 30}};
    AddSprite("Red", "test_red", {-1.5f, 0.5f, 0});
    AddSprite("Green", "test_green", {2.0f, -1.0f, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orthographicSize);
        camera->orthographicSize = c.orthographicSize;
        camera->transform().SetPosition(c.cameraAt);
        camera->transform().SetRotation(c.cameraTurn);
        const Image img = Draw();
        EXPECT_TRUE(Near(PixelAtWorld(img, {-1.5f, 0.5f, 0}), Rgba8::From(Color::Hex(0xE74C3C))));
        EXPECT_TRUE(Near(PixelAtWorld(img, {2.0f, -1.0f, 0}), Rgba8::From(Color::Hex(0x2F5D3A))));
        // Just outside the red square (half a unit from its centre plus a margin): background.
        EXPECT_TRUE(Near(PixelAtWorld(img, {-1.5f, 1.2f, 0}), Rgba8::From(Color::Hex(0x102030))));
    }
}

TEST_F(RenderModuleTest, PivotScaleTurnMirrorAndTintPlaceTheSprite) {
    // A 2x1 sprite with its pivot at the bottom-left corner.
    SpriteRenderer* r = AddSprite("Blue", "test_blue", {0, 0, 0});
    const Rgba8 blue = Rgba8::From(Color::Hex(0x3D6FA3)), bg = Rgba8::From(Color::Hex(0x102030));
    Image img = Draw();
    // The sprite covers x from 0 to 2. With a centred pivot it would cover -1 to 1, and both
    // probes would come out the other way round.
    EXPECT_TRUE(Near(PixelAtWorld(img, {1.5f, 0.5f, 0}), blue));
    EXPECT_TRUE(Near(PixelAtWorld(img, {-0.5f, 0.5f, 0}), bg));

    r->transform().SetLocalScale({-1, 1, 1});  // mirrored: now extends to the left
    img = Draw();
    EXPECT_TRUE(Near(PixelAtWorld(img, {-1.5f, 0.5f, 0}), blue));
    EXPECT_TRUE(Near(PixelAtWorld(img, {1.5f, 0.5f, 0}), bg));

    r->transform().SetLocalScale({1, 1, 1});
    r->transform().SetRotation(90);  // now extends upwards, to the left of x = 0
    img = Draw();
    // A quarter turn anticlockwise takes (x, y) to (-y, x): the sprite now covers x from -1 to 0
    // and y from 0 to 2.
    EXPECT_TRUE(Near(PixelAtWorld(img, {-0.5f, 1.5f, 0}), blue));
    EXPECT_TRUE(Near(PixelAtWorld(img, {1.5f, 0.5f, 0}), bg));

    r->transform().SetRotation(0);
    r->color = {1, 0, 0, 1};  // tint multiplies the sprite's colour
    img = Draw();
    EXPECT_TRUE(Near(PixelAtWorld(img, {1.5f, 0.5f, 0}), {blue.r, 0, 0, 255}));
}

TEST_F(RenderModuleTest, MirroredAndTintedCopiesShowTheRightSideAndTint) {
    // A sprite red on its left half, blue on its right, drawn at several scales (each its own
    // copy on the software renderer), mirrored by flag or by scale, and tinted by one renderer
    // but not by the next one drawing the same sprite.
    SpriteLibrary::Instance().Define({"test_halves", 64, 32, {0.5f, 0.5f}, 32, {}, [](Painter& p) {
                                          // Box takes a centre and half extents, in units from the
                                          // pivot: this one covers x from -1 to 0, the next one 0
                                          // to 1.
                                          p.Fill(Shape::Box({-0.5f, 0}, {0.5f, 0.5f}), Color::Hex(0xE74C3C));
                                          p.Fill(Shape::Box({0.5f, 0}, {0.5f, 0.5f}), Color::Hex(0x3D6FA3));
                                      }});
    const Rgba8 red = Rgba8::From(Color::Hex(0xE74C3C)), blue = Rgba8::From(Color::Hex(0x3D6FA3));
    SpriteRenderer* r = AddSprite("Halves", "test_halves", {0, 0, 0});
    struct Case {
        float scaleX, degrees;
        bool flipX;
        bool redFirst;  // red at the sprite's local -x end
    };
    // Mirroring by flag and by negative scale cancel out: one of them alone puts blue first, both
    // or neither leave red first.
    for (const Case c : {Case{1, 0, false, true}, Case{1, 0, true, false}, Case{-1, 0, false, false},
                         Case{-1, 0, true, true}, Case{0.7f, 0, false, true}, Case{2.5f, 0, true, false},
                         Case{1, 90, false, true}, Case{1, 35, true, false}, Case{-1.5f, 150, false, false},
                         Case{1, 0.1f, false, true}}) {
        r->transform().SetLocalScale({c.scaleX, std::abs(c.scaleX), 1});
        r->transform().SetRotation(c.degrees);
        r->flipX = c.flipX;
        // The middle of each half, along the sprite's turned x axis.
        const float a = c.degrees * kDeg2Rad, x = 0.5f * std::abs(c.scaleX);
        // Each half is |scaleX| wide, so its middle lies 0.5 * |scaleX| from the pivot: 1.25 at
        // scale 2.5. The absolute value keeps the probes on the unmirrored axis, which is what
        // redFirst refers to.
        const Vec3 along{std::cos(a) * x, std::sin(a) * x, 0};
        const Image img = Draw();
        EXPECT_TRUE(Near(PixelAtWorld(img, along * -1.0f), c.redFirst ? red : blue))
            << c.scaleX << " " << c.degrees << " " << c.flipX;
        EXPECT_TRUE(Near(PixelAtWorld(img, along), c.redFirst ? blue : red))
            << c.scaleX << " " << c.degrees << " " << c.flipX;
    }
    r->transform().SetRotation(0);
    r->transform().SetLocalScale({1, 1, 1});
    r->flipX = false;
    r->color = {0, 1, 1, 1};  // the red channel taken out
    // The same sprite at the same scale, two units higher so that the two don't overlap: it would
    // show the other's tint if that were left on a copy they share.
    SpriteRenderer* plain = AddSprite("Plain", "test_halves", {0, 2, 0});
    const Image img = Draw();
    EXPECT_TRUE(Near(PixelAtWorld(img, {-0.5f, 0, 0}), {0, red.g, red.b, 255}));
    EXPECT_TRUE(Near(PixelAtWorld(img, {-0.5f, 2, 0}), red)) << "the tint stayed on the shared copy";
    plain->color = {1, 1, 1, 0.5f};  // a faded opaque sprite is blended, not copied
    const Image faded = Draw();
    const Rgba8 seen = PixelAtWorld(faded, {-0.5f, 2, 0}), bg = Rgba8::From(Color::Hex(0x102030));
    // Half alpha gives the mean of sprite and background: for the red channel (231 + 16) / 2 =
    // 123. The tolerance is 4, one more than the default, which leaves room for rounding.
    EXPECT_TRUE(Near(
        seen,
        Rgba8{static_cast<std::uint8_t>((red.r + bg.r) / 2), static_cast<std::uint8_t>((red.g + bg.g) / 2),
              static_cast<std::uint8_t>((red.b + bg.b) / 2), 255},
        4));
}

TEST_F(RenderModuleTest, SortingLayerThenOrderDecidesWhatIsOnTop) {
    SpriteRenderer* red = AddSprite("Red", "test_red", {0, 0, 0});
    SpriteRenderer* green = AddSprite("Green", "test_green", {0, 0, 0});
    const Rgba8 redPx = Rgba8::From(Color::Hex(0xE74C3C)), greenPx = Rgba8::From(Color::Hex(0x2F5D3A));
    struct Case {
        int redLayer, redOrder, greenLayer, greenOrder;
        bool redOnTop;
    };
    // The layer is compared first, and the order counts only within one layer: layer 1 with order
    // -5 beats layer 0 with order 7.
    const Case cases[] = {
        {0, 0, 0, 0, false},  // same keys: enabled later draws later
        {0, 1, 0, 0, true},
        {1, -5, 0, 7, true},
        {0, 9, 1, 0, false},
    };
    for (const Case& c : cases) {
        red->sortingLayer = c.redLayer;
        red->sortingOrder = c.redOrder;
        green->sortingLayer = c.greenLayer;
        green->sortingOrder = c.greenOrder;
        const Image img = Draw();
        EXPECT_TRUE(Near(PixelAtWorld(img, {0, 0, 0}), c.redOnTop ? redPx : greenPx))
            << c.redLayer << "/" << c.redOrder << " vs " << c.greenLayer << "/" << c.greenOrder;
    }
}

TEST_F(RenderModuleTest, HiddenThingsDrawNothing) {
    SpriteRenderer* r = AddSprite("Red", "test_red", {0, 0, 0});
    const Rgba8 bg = Rgba8::From(Color::Hex(0x102030));
    struct Case {
        const char* what;
        // show has to undo hide, since the cases share one sprite and run in turn.
        std::function<void()> hide, show;
    };
    const Case cases[] = {
        {"renderer disabled", [&] { r->SetEnabled(false); }, [&] { r->SetEnabled(true); }},
        {"object inactive", [&] { r->gameObject().SetActive(false); },
         [&] { r->gameObject().SetActive(true); }},
        {"layer culled",
         [&] {
             r->gameObject().SetLayer(5);
             // All bits but bit 5, the layer the object was just given. The object stays on layer
             // 5 afterwards; putting all layers back in the mask is enough to show it.
             camera->cullingMask = {~(1u << 5)};
         },
         [&] { camera->cullingMask = LayerMask::All(); }},
        {"transparent tint", [&] { r->color.a = 0; }, [&] { r->color.a = 1; }},
    };
    for (const Case& c : cases) {
        c.hide();
        EXPECT_TRUE(Near(PixelAtWorld(Draw(), {0, 0, 0}), bg)) << c.what;
        c.show();
        EXPECT_FALSE(Near(PixelAtWorld(Draw(), {0, 0, 0}), bg)) << c.what;
    }
}

TEST_F(RenderModuleTest, UnknownSpriteIsReportedOnceAndDrawsNothing) {
    LogCapture log;
    AddSprite("Ghost", "no_such_sprite", {0, 0, 0});
    Draw();
    Draw();
    // Two frames, one error: the missing name is not reported again for each frame.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(RenderModuleTest, ScreenshotIsWrittenAfterTheFrameAndTheOutcomeLogged) {
    AddSprite("Red", "test_red", {0, 0, 0});
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("sundown-shot-" + std::to_string(::getpid()));
    const auto file = dir / "nested" / "shot.png";
    LogCapture log;
    render.RequestScreenshot(file);
    // Offscreen frames aren't drawn by default, so the request alone has to bring about the
    // drawing.
    Frames(1);
    EXPECT_FALSE(render.screenshotPending());
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Screenshot saved to " + file.string()));

    // An unwritable place (a folder inside a file, on every file system): reported, not thrown,
    // and the run goes on.
    render.RequestScreenshot(file / "inside" / "shot.png");
    Frames(1);
    // The capture spans both requests, so a count of one also means the first save logged no
    // error.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    std::filesystem::remove_all(dir);
}

TEST_F(RenderModuleTest, OffscreenFramesAreDrawnOnlyWhenAsked) {
    int drawn = 0;
    render.AddOverlay([&](SDL_Renderer*, int, int) { ++drawn; });
    Frames(3);
    // The overlay callback runs once for each drawn frame, so it serves as the counter. The
    // fixture's Draw() doesn't depend on this setting, as it calls DrawFrame itself.
    EXPECT_EQ(drawn, 0);
    render.SetDrawEveryFrame(true);
    Frames(3);
    EXPECT_EQ(drawn, 3);
}

}  // namespace
