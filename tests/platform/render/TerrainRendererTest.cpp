#include "RenderFixture.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/render/TerrainRenderer.h"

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

}  // namespace
