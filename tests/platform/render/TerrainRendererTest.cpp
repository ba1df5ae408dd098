#include "RenderFixture.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/render/TerrainRenderer.h"
#include "platform/render/TextureCache.h"

namespace {

class TerrainRendererTest : public ::testing::Test, public RenderFixture {
protected:
    const Rgba8 bg = Rgba8::From(Color::Hex(0x102030));
    static bool Earthy(Rgba8 p) { return p.r > p.b + 40 && p.g > p.b; }  // browns and tans
};

TEST_F(TerrainRendererTest, GroundFillsUnderTheCollidersLineWithALitRim) {
    SceneObject* ground = scene.CreateObject("Ground");
    ground->transform().SetPosition({0, -1, 0});
    auto* edge = ground->AddComponent<EdgeCollider2D>();
    edge->SetPoints({{-10, 0}, {0, 0}, {4, 2}, {10, 2}});
    auto* terrain = ground->AddComponent<TerrainRenderer>();
    terrain->points = {{-10, 3}, {10, 3}};  // ignored: the collider's line wins
    const Image img = Draw();
    struct Probe {
        Vec3 at;
        bool ground;
    };
    const Probe probes[] = {
        {{-4, -1.5f, 0}, true}, {{-4, -0.5f, 0}, false},  // flat part, the line at y = -1
        {{2, -0.2f, 0}, true},  {{2, 0.6f, 0}, false},    // on the slope, the line at y = 0
        {{6, 0.7f, 0}, true},   {{6, 1.3f, 0}, false},    // the upper flat at y = 1
        {{-4, -4.5f, 0}, true},                           // deep down
    };
    for (const Probe& p : probes) {
        const Rgba8 px = PixelAtWorld(img, p.at);
        EXPECT_EQ(Earthy(px), p.ground) << p.at.x << "," << p.at.y;
        if (!p.ground) {
            EXPECT_TRUE(Near(px, bg)) << p.at.x << "," << p.at.y;
        }
    }
    // The rim just under the line is lighter than the earth further down.
    const Rgba8 rim = PixelAtWorld(img, {-4, -1.07f, 0}), earth = PixelAtWorld(img, {-4, -1.6f, 0});
    EXPECT_GT(rim.r + rim.g, earth.r + earth.g);
}

TEST_F(TerrainRendererTest, WithoutAColliderItsOwnPointsAreUsed) {
    auto* terrain = scene.CreateObject("Block")->AddComponent<TerrainRenderer>();
    terrain->points = {{-1, 0.5f}, {1, 0.5f}};
    terrain->depth = 1;
    const Image img = Draw();
    EXPECT_TRUE(Earthy(PixelAtWorld(img, {0, 0, 0})));
    EXPECT_TRUE(Near(PixelAtWorld(img, {0, -0.7f, 0}), bg));  // only one unit deep
    EXPECT_TRUE(Near(PixelAtWorld(img, {1.5f, 0, 0}), bg));
    const Bounds b = terrain->bounds();
    EXPECT_NEAR(b.min().y, -0.5f, 1e-5f);
    EXPECT_NEAR(b.max().x, 1, 1e-5f);
}

// The ground drawn both ways the renderer has: painted tiles (SDL's software renderer) and
// triangles (the GPU renderers, and a ground that moves every frame).
struct DrawWay {
    const char* name;
    bool tiles;
};

class TerrainDrawWayTest : public TerrainRendererTest, public ::testing::WithParamInterface<DrawWay> {
protected:
    TerrainRenderer* Slope() {
        SceneObject* ground = scene.CreateObject("Ground");
        auto* edge = ground->AddComponent<EdgeCollider2D>();
        edge->SetPoints({{-10, -2}, {10, 1}});  // a gentle slope: stair steps without smoothing
        return ground->AddComponent<TerrainRenderer>();
    }
    Image DrawThisWay() {
        render.textures()->SetScalesCopies(GetParam().tiles);
        return Draw();
    }
};

TEST_P(TerrainDrawWayTest, TheTopEdgeIsSmoothedAcrossItsPixels) {
    Slope();
    const Image img = DrawThisWay();
    // Down each column, the first pixel that is not sky: mostly a mix of sky and rim, not either.
    int columns = 0, mixed = 0;
    for (int x = 20; x < img.width() - 20; ++x) {
        for (int y = 0; y < img.height(); ++y) {
            const Rgba8 p = img.At(x, y);
            if (Near(p, bg, 2)) continue;
            ++columns;
            const Rgba8 below = img.At(x, y + 2);  // the rim, well inside the edge
            const bool between = p.r < below.r - 8 && p.r > bg.r + 8;
            if (between) ++mixed;
            break;
        }
    }
    ASSERT_GT(columns, 200);
    EXPECT_GT(mixed, columns / 2) << GetParam().name;
}

TEST_P(TerrainDrawWayTest, EarthRimAndSkyLieWhereTheLineSays) {
    Slope();
    const Image img = DrawThisWay();
    // The line runs from (-10, -2) to (10, 1): at x = 0 it is at y = -0.5.
    struct Probe {
        Vec3 at;
        bool ground;
    };
    for (const Probe& p :
         {Probe{{0, -0.3f, 0}, false}, Probe{{0, -0.9f, 0}, true}, Probe{{6, 0.6f, 0}, false},
          Probe{{6, 0.1f, 0}, true}, Probe{{-6, -4.0f, 0}, true}}) {
        EXPECT_EQ(Earthy(PixelAtWorld(img, p.at)), p.ground)
            << GetParam().name << " " << p.at.x << "," << p.at.y;
    }
    const Rgba8 rim = PixelAtWorld(img, {0, -0.57f, 0}), earth = PixelAtWorld(img, {0, -1.5f, 0});
    EXPECT_GT(rim.r + rim.g, earth.r + earth.g) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Ways, TerrainDrawWayTest,
                         ::testing::Values(DrawWay{"tiles", true}, DrawWay{"triangles", false}),
                         [](const ::testing::TestParamInfo<DrawWay>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TerrainRendererTest, TilesShowWhatTheTrianglesShow) {
    SceneObject* ground = scene.CreateObject("Ground");
    auto* edge = ground->AddComponent<EdgeCollider2D>();
    edge->SetPoints({{-10, -1}, {-3, -1}, {1, 1.5f}, {4, 0.5f}, {10, 0.5f}});
    ground->AddComponent<TerrainRenderer>();
    render.textures()->SetScalesCopies(false);
    const Image triangles = Draw();
    render.textures()->SetScalesCopies(true);
    const Image tiles = Draw();
    ASSERT_EQ(tiles.width(), triangles.width());
    // Edges may fall a pixel apart (and the top edge is smoothed differently); nothing else differs.
    int differing = 0;
    for (int y = 0; y < tiles.height(); ++y)
        for (int x = 0; x < tiles.width(); ++x)
            if (!Near(tiles.At(x, y), triangles.At(x, y), 24)) ++differing;
    EXPECT_LT(differing, tiles.width() * tiles.height() / 50);
}

TEST_F(TerrainRendererTest, AGroundThatMovesEveryFrameIsDrawnWhereItIsNow) {
    SceneObject* ground = scene.CreateObject("Lift");
    auto* terrain = ground->AddComponent<TerrainRenderer>();
    terrain->points = {{-2, 0}, {2, 0}};
    terrain->depth = 1;
    for (int frame = 0; frame < 4; ++frame) {
        const float y = -2.0f + frame;
        ground->transform().SetPosition({0, y, 0});
        const Image img = Draw();
        EXPECT_TRUE(Earthy(PixelAtWorld(img, {0, y - 0.5f, 0}))) << "frame " << frame;
        EXPECT_TRUE(Near(PixelAtWorld(img, {0, y + 0.4f, 0}), bg)) << "frame " << frame;
        EXPECT_TRUE(Near(PixelAtWorld(img, {0, y - 1.4f, 0}), bg)) << "frame " << frame;
    }
}

// A ground across a wider screen (some two dozen tiles) seen by a camera that zooms.
class TerrainZoomTest : public ::testing::Test, public RenderFixture {
protected:
    TerrainZoomTest() : RenderFixture(960, 540) {
        SceneObject* ground = scene.CreateObject("Ground");
        ground->AddComponent<EdgeCollider2D>()->SetPoints(
            {{-20, -1}, {-3, -1}, {1, 1.5f}, {4, 0.5f}, {20, 0.5f}});
        ground->AddComponent<TerrainRenderer>();
    }
    static std::size_t Differing(const Image& a, const Image& b, int tolerance) {
        std::size_t n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += !Near(a.At(x, y), b.At(x, y), tolerance);
        return n;
    }
};

TEST_F(TerrainZoomTest, ANewZoomsTilesArePaintedAFewAFrameAndEndAsAViewAtRestShows) {
    camera->orthographicSize = 5;
    Draw();
    const std::uint64_t whole = render.textures()->copiesMade();  // the first frame paints them all
    for (unsigned f = 0; f < TextureCache::kHeldFrames + 2; ++f) Draw();
    // The zoom eases out over a few steps, as the rider's camera does, and comes to rest. A whole
    // view of tiles (some 27 here) is never painted in one frame: a few for the step it comes to,
    // and those of the columns and row a widening view brings in at the step it shows.
    std::vector<Image> frames;
    std::uint64_t most = 0;
    for (int f = 0; f < 60; ++f) {
        camera->orthographicSize += (5.6f - camera->orthographicSize) * 0.15f;
        const std::uint64_t before = render.textures()->copiesMade();
        frames.push_back(Draw());
        most = std::max(most, render.textures()->copiesMade() - before);
    }
    camera->orthographicSize = 5.6f;
    for (unsigned f = 0; f < 40; ++f) {
        const std::uint64_t before = render.textures()->copiesMade();
        frames.push_back(Draw());
        most = std::max(most, render.textures()->copiesMade() - before);
    }
    EXPECT_LE(most, static_cast<std::uint64_t>(TerrainRenderer::kTilesPerFrame + 8));
    EXPECT_LT(most, whole / 2);
    // The same view drawn afresh and held: what the zoom ends on, pixel for pixel.
    ASSERT_TRUE(render.UseOffscreen(960, 540));
    Image rest;
    for (int f = 0; f < 40; ++f) rest = Draw();
    EXPECT_EQ(Differing(frames.back(), rest, 0), 0u);
    // Meanwhile the tiles drawn last stood in, stretched: the ground was never missing anywhere.
    for (std::size_t f = 60; f < frames.size(); ++f)
        EXPECT_LT(Differing(frames[f], rest, 24), static_cast<std::size_t>(960 * 540 / 100)) << "frame " << f;
}

}  // namespace
