/*
 * Exercises the process-wide sprite library against a temporary art directory, then its painting
 * and the painter itself. The fixture defines a painted sprite, and its tests put PNG files on
 * disk, point the library at them and look sprites up by name. Later cases count how often a paint
 * function runs and inspect single pixels of a finished picture. Definitions outlive the test that
 * made them, so sprite names must not clash between tests.
 */
#include "RenderFixture.h"
#include "platform/Log.h"
#include "platform/render/SpriteRenderer.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// A temporary art directory, restored afterwards (the library is process-wide).
class SpriteLibraryTest : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("sundown-art-" + std::to_string(::getpid()));
    // Read while the fixture is constructed, before a test body can change the directory.
    fs::path previous = SpriteLibrary::Instance().artDirectory();
    void SetUp() override {
        fs::create_directories(dir);
        DefineSolidSprite("test_replaceable", Color::Hex(0x2F5D3A), {2, 1}, {0.25f, 0});
    }
    void TearDown() override {
        // Restored before the files go, so the shared library is not left pointing at a deleted
        // directory.
        SpriteLibrary::Instance().SetArtDirectory(previous);
        fs::remove_all(dir);
    }
    // A failed ASSERT here leaves only this helper; the calling test runs on. A name may contain a
    // subdirectory, which must exist already.
    void WritePng(const std::string& name, int w, int h, Rgba8 c) {
        std::string error;
        ASSERT_TRUE(::Image(w, h, c).SavePng(dir / (name + ".png"), error)) << error;
    }
};

TEST_F(SpriteLibraryTest, PngReplacesThePaintedPixelsButKeepsSizeAndPivot) {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    // A copy rather than a pointer, so the old size and pivot stay available for comparison after
    // the directory changes.
    const Sprite before = *lib.Find("test_replaceable");
    WritePng("test_replaceable", 200, 100, {10, 200, 30, 255});
    lib.SetArtDirectory(dir);
    const Sprite* after = lib.Find("test_replaceable");
    ASSERT_NE(after, nullptr);
    // The PNG is 200 pixels wide where the painted sprite has 64, yet the world size must hold: 2
    // units are now covered by 100 pixels each.
    EXPECT_EQ(after->width, 200);
    EXPECT_NEAR(after->worldSize().x, before.worldSize().x, 1e-4f);
    EXPECT_NEAR(after->worldSize().y, before.worldSize().y, 1e-4f);
    EXPECT_EQ(after->pivot, before.pivot);
    EXPECT_EQ(lib.Pixels(*after).At(100, 50), (Rgba8{10, 200, 30, 255}));

    // And it is what gets drawn.
    RenderFixture f;
    // With a size of 2 x 1 and its pivot at (0.25, 0), the sprite spans x from -0.5 to 1.5 and y
    // from 0 to 1, so the point probed below is its middle.
    f.scene.CreateObject("S")->AddComponent<SpriteRenderer>()->sprite = "test_replaceable";
    EXPECT_TRUE(Near(f.PixelAtWorld(f.Draw(), {0.5f, 0.5f, 0}), {10, 200, 30, 255}));
}

TEST_F(SpriteLibraryTest, PngWithoutAPaintedTwinIsASpriteOfItsOwn) {
    WritePng("test_png_only", 50, 20, {200, 10, 10, 255});
    SpriteLibrary::Instance().SetArtDirectory(dir);
    const Sprite* s = SpriteLibrary::Instance().Find("test_png_only");
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->worldSize().x, 0.5f, 1e-5f);  // 100 pixels a unit
    EXPECT_EQ(s->pivot, Vec2(0.5f, 0.5f));
}

TEST_F(SpriteLibraryTest, BadFilesAndBadNamesFallBackWithAReport) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // library looks for it.
    std::ofstream(dir / "test_replaceable.png") << "not a png";
    SpriteLibrary& lib = SpriteLibrary::Instance();
    // Capturing starts before the directory is set, so a report counts whether it comes then or at
    // the look-up.
    LogCapture log;
    lib.SetArtDirectory(dir);
    const Sprite* s = lib.Find("test_replaceable");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 64);  // the painted sprite stays
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    // Names are not paths.
    fs::create_directories(dir / "sub");
    WritePng("sub/inner", 4, 4, {1, 2, 3, 255});
    EXPECT_EQ(lib.TryFind("sub/inner"), nullptr);
    // This path leads out of the art directory and back to the file just written, so a null result
    // means the name was refused, not that the file was absent.
    EXPECT_EQ(lib.TryFind("../" + dir.filename().string() + "/sub/inner"), nullptr);
    EXPECT_EQ(lib.TryFind(""), nullptr);
}

TEST_F(SpriteLibraryTest, DefinitionsNeedASizeAndAPaintFunction) {
    LogCapture log;
    SpriteLibrary& lib = SpriteLibrary::Instance();
    // Each definition breaks one requirement and keeps the others: no width, then no pixels per
    // unit, then no paint function. Each must log one error.
    EXPECT_FALSE(lib.Define({"test_bad", 0, 10, {}, 100, {}, [](Painter&) {}}));
    EXPECT_FALSE(lib.Define({"test_bad", 10, 10, {}, 0, {}, [](Painter&) {}}));
    EXPECT_FALSE(lib.Define({"test_bad", 10, 10, {}, 100, {}, nullptr}));
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    EXPECT_EQ(lib.TryFind("test_bad"), nullptr);
}

// A sprite whose paint function counts its runs (the count outlives the case: the library is
// process-wide).
std::shared_ptr<int> DefineCountedSprite(const std::string& name) {
    // The paint function holds a share of the counter, so it stays valid for as long as the
    // library keeps the definition.
    auto runs = std::make_shared<int>(0);
    SpriteLibrary::Instance().Define({name, 8, 8, {0.5f, 0.5f}, 8, {}, [runs](Painter& p) {
                                          ++*runs;
                                          p.Fill(Shape::Circle({0, 0}, 0.4f), Color::Hex(0xC04020));
                                      }});
    return runs;
}

TEST(SpriteLibraryPainting, SpritesArePaintedOnceByTheTimeTheyAreLookedUpInADrawingGame) {
    SpriteLibrary& lib = SpriteLibrary::Instance();
    const auto early = DefineCountedSprite("test_paint_looked_up_early");
    // The count is not checked yet, because it depends on whether an earlier case in this process
    // already made the library paint.
    const Sprite* earlySprite = lib.Find("test_paint_looked_up_early");
    ASSERT_NE(earlySprite, nullptr);
    // The game draws (if no earlier case of this process began to): the first pixels asked for.
    DefineSolidSprite("test_paint_first_drawn", Color::Hex(0x3050A0));
    // Asks for the pixels of another sprite, so the early one is painted without its own pixels
    // being requested.
    lib.Pixels(*lib.Find("test_paint_first_drawn"));
    EXPECT_EQ(*early, 1) << "a sprite looked up before the game drew is painted as it begins to";
    const auto late = DefineCountedSprite("test_paint_looked_up_late");
    const Sprite* lateSprite = lib.Find("test_paint_looked_up_late");
    ASSERT_NE(lateSprite, nullptr);
    EXPECT_EQ(*late, 1) << "a sprite looked up while the game draws is painted at the look-up";
    // Drawing them paints nothing again, and the pixels are the painted ones.
    for (const Sprite* s : {earlySprite, lateSprite}) {
        const Image& pixels = lib.Pixels(*s);
        EXPECT_EQ(pixels.width(), 8);
        // At 8 pixels a unit, the centre of pixel (4, 4) lies half a pixel, 0.0625 units, from the
        // middle on each axis, well inside the circle of radius 0.4.
        EXPECT_GT(pixels.At(4, 4).a, 200);
    }
    EXPECT_EQ(*early, 1);
    EXPECT_EQ(*late, 1);
}

TEST(Painter, EdgesAreAntiAliasedAndColoursKeepStraightAlpha) {
    Painter p(20, 20, {0.5f, 0.5f}, 10);  // 2x2 units
    p.Fill(Shape::Circle({0, 0}, 0.5f), Color{1, 0, 0, 1});
    p.Fill(Shape::Box({0.5f, 0.5f}, {0.2f, 0.2f}), Color{0, 0, 1, 0.5f});
    const ::Image img = p.Finish();
    EXPECT_EQ(img.At(10, 10), (Rgba8{255, 0, 0, 255}));  // centre
    EXPECT_EQ(img.At(0, 0).a, 0);                        // corner outside
    // The rim of the circle is partly covered, and still pure red (no dark fringe).
    const Rgba8 rim = img.At(10, 5);
    EXPECT_GT(rim.a, 0);
    EXPECT_LT(rim.a, 255);
    EXPECT_EQ(rim.r, 255);
    // Half-transparent blue over nothing stays blue at half alpha.
    const Rgba8 blue = img.At(15, 5);
    EXPECT_EQ(blue.b, 255);
    // Half of 255 is 127.5, so the tolerance admits rounding either way.
    EXPECT_NEAR(blue.a, 128, 1);
}

}  // namespace
