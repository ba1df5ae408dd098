// Screenshots of the shipped Level1, read back from the PNG files the renderer writes: the rider's
// pieces are where the camera's projection of their transforms says, in their sprites' colours,
// and the on-screen buttons are drawn in their rectangles.
#include "e2e/ReadPng.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawTransform.h"
#include "platform/render/Image.h"
#include "platform/render/RenderModule.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Compares red, green and blue only, with the tolerance inclusive. Alpha is left out, so callers
// that care about opacity test it themselves.
bool Near(Rgba8 a, Rgba8 b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Where a sprite renderer's texel lands in the world, and whether a world point is on its opaque part.
struct Placed {
    // Both pointers are borrowed from the scene and the sprite data, while toWorld is worked out
    // once by AllSprites. An entry therefore describes the moment it was collected and goes stale
    // when the engine steps again.
    const SpriteRenderer* renderer;
    const Sprite* sprite;
    DrawTransform toWorld;

    // The half texel aims at the texel's centre, and y is flipped because rows count down from the
    // top while local space goes up. With height 10 and 100 pixels per unit, row 0 lies 9.5
    // texels, or 0.095 units, above the sprite's bottom edge, before the pivot's share is taken
    // off.
    Vec2 TexelToWorld(int x, int y) const {
        const Vec2 local{
            (x + 0.5f) / sprite->pixelsPerUnit - sprite->pivot.x * sprite->worldSize().x,
            (sprite->height - y - 0.5f) / sprite->pixelsPerUnit - sprite->pivot.y * sprite->worldSize().y};
        return toWorld.Apply(local);
    }
    // The inverse of TexelToWorld: it solves the 2x2 system of the transform's axes by Cramer's
    // rule to get back to local space, then to a texel. A transform squashed to no area has no
    // inverse and counts as covering nothing.
    bool Covers(Vec2 world) const {
        const float det = toWorld.x.x * toWorld.y.y - toWorld.y.x * toWorld.x.y;
        if (std::abs(det) < 1e-9f) return false;
        const Vec2 d = world - toWorld.origin;
        const Vec2 local{(d.x * toWorld.y.y - d.y * toWorld.y.x) / det,
                         (toWorld.x.x * d.y - toWorld.x.y * d.x) / det};
        // Floor has to come before the cast, which rounds towards zero: a point 0.3 texels left of
        // the sprite would otherwise become column 0 instead of -1 and count as inside.
        const int x = static_cast<int>(
            std::floor((local.x + sprite->pivot.x * sprite->worldSize().x) * sprite->pixelsPerUnit));
        // Undoes the vertical flip: with height 10, a point 9.5 texels above the bottom floors to
        // 9 and gives row 0.
        const int y = sprite->height - 1 -
                      static_cast<int>(std::floor((local.y + sprite->pivot.y * sprite->worldSize().y) *
                                                  sprite->pixelsPerUnit));
        // Partly transparent texels count as covering too, since they would tint the colour that
        // the check expects behind them.
        return SpriteLibrary::Instance().Pixels(*sprite).At(x, y).a > 0;
    }
    // Draw order as a tuple compared from left to right, where the greater key is in front. Depth
    // is negated so that the smaller z wins: at equal layer and order, z 1 gives -1, which beats
    // the -2 of z 2. The sequence number settles what is still tied.
    auto Key() const {
        return std::tuple(renderer->sortingLayer, renderer->sortingOrder, -renderer->bounds().center.z,
                          renderer->sequence());
    }
};

// Runs the engine inside the test process with an offscreen 1280x720 target. The checks compare a
// screenshot with the live scene, so they must follow their Shot before another frame moves
// anything.
class Level1Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        input = &engine.Module<Input>();
        render = &engine.Module<RenderModule>();
        // The tests' pixel limits and the expected image size rest on these dimensions.
        ASSERT_TRUE(render->UseOffscreen(1280, 720));
        ASSERT_TRUE(library.Open(fs::path(SUNDOWN_SOURCE_DIR) / "content")) << library.problems().Summary();
        engine.Module<SceneManager>().SetContent(&library);
        ASSERT_TRUE(engine.Module<SceneManager>().LoadSceneNow("Level1"));
        rider = engine.ActiveScene().Find("Rider");
        ASSERT_NE(rider, nullptr);
        fs::create_directories(dir);
    }
    // Runs even when an assertion ended SetUp early; removing a directory that was not created yet
    // does no harm.
    void TearDown() override { fs::remove_all(dir); }

    // The request has to precede the frame that fulfils it. Taking a shot also advances the game
    // by 1/60 s, which callers that count time must include.
    Image Shot(const std::string& name) {
        const fs::path file = dir / name;
        render->RequestScreenshot(file);
        engine.Frame(1.0f / 60);
        return ReadPng(file);
    }

    std::vector<Placed> AllSprites() const {
        std::vector<Placed> out;
        for (const auto& o : engine.ActiveScene().objects()) {
            const SpriteRenderer* r = o->GetComponent<SpriteRenderer>();
            if (!r || !r->isActiveAndEnabled() || !r->currentSprite()) continue;
            out.push_back({r, r->currentSprite(), DrawTransform::Of(r->transform())});
        }
        return out;
    }

    // For each of the rider's pieces: an opaque texel in a flat patch of its sprite that nothing in
    // front covers, projected by the camera; the shot must show that texel's colour there.
    void ExpectPiecesWhereTheCameraProjectsThem(const Image& shot) {
        // An ASSERT here leaves only this helper, so the calling test carries on after it.
        const Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        std::vector<SpriteRenderer*> pieces;
        rider->transform().Find("Graphics")->gameObject().GetComponentsInChildren(pieces);
        const std::vector<Placed> all = AllSprites();
        ASSERT_GE(pieces.size(), 15u);
        // Two screen pixels in world units: the margin kept from other sprites' edges, since the
        // rasteriser and this arithmetic may round a pixel apart.
        const float margin = 2.0f / cam->PixelsPerUnit(shot.height());
        int checked = 0;
        for (const SpriteRenderer* piece : pieces) {
            const Placed* me = nullptr;
            for (const Placed& p : all)
                if (p.renderer == piece) me = &p;
            // A piece is absent from the list when it is inactive, disabled or without a sprite;
            // that ends the check of the remaining pieces as well.
            ASSERT_NE(me, nullptr) << piece->gameObject().Path();
            const Image& px = SpriteLibrary::Instance().Pixels(*me->sprite);
            bool found = false;
            // The outermost texels are skipped so that the 3x3 flatness test stays inside the
            // image. The search stops at the first texel that qualifies.
            for (int y = 1; y < px.height() - 1 && !found; ++y)
                for (int x = 1; x < px.width() - 1 && !found; ++x) {
                    const Rgba8 c = px.At(x, y);
                    if (c.a != 255) continue;
                    // A patch of nearly one colour, fully opaque, keeps the result steady when
                    // sampling lands on a neighbouring texel, and keeps the background from mixing
                    // in.
                    bool flat = true;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            flat =
                                flat && Near(px.At(x + dx, y + dy), c, 2) && px.At(x + dx, y + dy).a == 255;
                    if (!flat) continue;
                    const Vec2 world = me->TexelToWorld(x, y);
                    bool covered = false;
                    for (const Placed& other : all) {
                        // Only sprites with a greater key can hide this piece; those behind it
                        // don't matter.
                        if (other.renderer == piece || !(other.Key() > me->Key())) continue;
                        for (Vec2 d : {Vec2{0, 0}, Vec2{margin, 0}, Vec2{-margin, 0}, Vec2{0, margin},
                                       Vec2{0, -margin}})
                            covered = covered || other.Covers(world + d);
                    }
                    const Vec3 s =
                        cam->WorldToScreenPoint({world.x, world.y, 0}, shot.width(), shot.height());
                    if (covered || s.x < 0 || s.y < 0 || s.x >= shot.width() || s.y >= shot.height())
                        continue;
                    // Nearest sampling may land a texel or two off the arithmetic here (the
                    // rasteriser rounds the sprite's rectangle to whole pixels), so any colour
                    // of the texel's close neighbourhood will do; a sprite out of place by more
                    // shows other colours.
                    const Rgba8 seen = shot.AtFromBottom(static_cast<int>(s.x), static_cast<int>(s.y));
                    bool match = false;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx) {
                            const Rgba8 n = px.At(x + dx, y + dy);
                            match = match ||
                                    (n.a == 255 && Near(seen, Rgba8::From(n.ToColor() * piece->color), 8));
                        }
                    // Used only in the failure message; the verdict comes from the neighbourhood
                    // search above.
                    const Rgba8 expected = Rgba8::From(c.ToColor() * piece->color);
                    EXPECT_TRUE(match)
                        << piece->gameObject().Path() << " at (" << s.x << ", " << s.y << "): saw "
                        << int(seen.r) << "," << int(seen.g) << "," << int(seen.b) << " expected about "
                        << int(expected.r) << "," << int(expected.g) << "," << int(expected.b);
                    // Means that a texel could be tested, not that it matched. Setting it after a
                    // mismatch too limits a misplaced piece to one reported failure.
                    found = true;
                }
            checked += found ? 1 : 0;
            // The big pieces always show; far-side limbs may hide behind the body, and a leg
            // behind the thorn bush.
            const std::string& name = piece->gameObject().name;
            for (const char* always : {"HorseTorso", "HorseNeck", "HorseHead", "CowboyTorso", "CowboyHead"}) {
                if (name == always) {
                    EXPECT_TRUE(found) << name << " could not be checked";
                }
            }
        }
        // Hidden pieces are skipped silently, so this floor keeps the test from passing with
        // hardly anything compared.
        EXPECT_GE(checked, 9) << "too few pieces could be checked";
    }

    // Samples every seventh pixel both ways, 183 by 103 points, and wants more than 200 distinct
    // colours, which a cleared or single-coloured frame can't reach.
    static void ExpectNotBlank(const Image& shot) {
        ASSERT_EQ(shot.width(), 1280);
        ASSERT_EQ(shot.height(), 720);
        std::vector<std::uint32_t> colours;
        for (int y = 0; y < shot.height(); y += 7)
            for (int x = 0; x < shot.width(); x += 7) {
                const Rgba8 p = shot.At(x, y);
                colours.push_back(p.r << 16 | p.g << 8 | p.b);
            }
        // std::unique drops only adjacent duplicates, so the colours must be sorted first.
        std::sort(colours.begin(), colours.end());
        EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 200);
    }

    ContentLibrary library;  // outlives the engine
    // Members are destroyed in reverse order of declaration, so keeping this below the library
    // makes the engine go first.
    Engine engine;
    Input* input = nullptr;
    RenderModule* render = nullptr;
    SceneObject* rider = nullptr;
    // The process id keeps test processes running at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("sundown-level1-shot-" + std::to_string(::getpid()));
};

TEST_F(Level1Screenshot, RiderPiecesAtStartAndAfterRidingRight) {
    const Image start = Shot("start.png");
    ExpectNotBlank(start);
    ExpectPiecesWhereTheCameraProjectsThem(start);
    const float x0 = rider->transform().position().x;

    ASSERT_TRUE(input->SetAxisOverride("Horizontal", 1));
    // These 119 frames and the one inside Shot make 120, two seconds of riding at 60 frames a
    // second.
    for (int i = 0; i < 119; ++i) engine.Frame(1.0f / 60);
    const Image later = Shot("later.png");
    EXPECT_GT(rider->transform().position().x, x0 + 2);  // it did ride
    ExpectNotBlank(later);
    ExpectPiecesWhereTheCameraProjectsThem(later);
}

TEST_F(Level1Screenshot, OnScreenButtonsAreDrawnInTheirRectangles) {
    const Image with = Shot("with.png");
    SceneObject* canvas = engine.ActiveScene().Find("InputCanvas");
    ASSERT_NE(canvas, nullptr);
    std::vector<Button*> buttons;
    canvas->GetComponentsInChildren(buttons);
    ASSERT_GE(buttons.size(), 4u);
    // The rectangles are read while the canvas is still active, in the layout that the first shot
    // shows.
    std::vector<UiRect> rects;
    for (Button* b : buttons) rects.push_back(b->gameObject().GetComponent<RectTransform>()->ScreenRect());
    canvas->SetActive(false);
    // Taken one frame after the first shot, so the comparisons below need the world behind the
    // buttons to look the same in both.
    const Image without = Shot("without.png");

    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const UiRect r = rects[i];
        const UiImage* image = buttons[i]->gameObject().GetComponent<UiImage>();
        ASSERT_NE(image, nullptr);
        const Sprite* sprite = SpriteLibrary::Instance().Find(image->sprite);
        ASSERT_NE(sprite, nullptr);
        const Image& px = SpriteLibrary::Instance().Pixels(*sprite);
        const std::string name = buttons[i]->gameObject().name;
        // Inside: the button's own face over what the world shows there.
        for (Vec2 f : {Vec2{0.2f, 0.5f}, Vec2{0.5f, 0.2f}, Vec2{0.5f, 0.8f}}) {
            // f.y is measured from the bottom but texture rows from the top: 0.2 in a texture 100
            // high is about row 80.
            const Rgba8 texel =
                px.At(static_cast<int>(f.x * px.width()), static_cast<int>((1 - f.y) * px.height()));
            const int sx = static_cast<int>(r.min.x + f.x * r.size.x),
                      sy = static_cast<int>(r.min.y + f.y * r.size.y);
            const Color face = texel.ToColor() * image->color;
            const Color under = without.AtFromBottom(sx, sy).ToColor();
            // Ordinary alpha blending of the tinted face over the buttonless shot: a face channel
            // of 1 at alpha 0.5 over 0.2 should show 0.6.
            const Rgba8 expected = Rgba8::From(Mathf::Lerp(under, {face.r, face.g, face.b, 1}, face.a));
            EXPECT_TRUE(Near(with.AtFromBottom(sx, sy), expected, 10)) << name << " at " << sx << "," << sy;
        }
        // Well outside its rectangle (beyond its drop shadow) the button changes nothing.
        const int ox = static_cast<int>(r.max().x) + 12, oy = static_cast<int>(r.center().y);
        bool elsewhere = false;
        // The probe point may fall on a neighbouring button, which also vanishes with the canvas;
        // such a point proves nothing and is skipped, as is one beyond the right edge of the
        // screen.
        for (const UiRect& o : rects)
            elsewhere = elsewhere || o.Contains({static_cast<float>(ox), static_cast<float>(oy)});
        if (!elsewhere && ox < 1280) {
            EXPECT_EQ(with.AtFromBottom(ox, oy), without.AtFromBottom(ox, oy)) << name;
        }
    }
}

}  // namespace
