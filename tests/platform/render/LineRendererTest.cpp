#include "RenderFixture.h"
#include "platform/Log.h"
#include "platform/render/LineRenderer.h"

namespace {

class LineRendererTest : public ::testing::Test, public RenderFixture {
protected:
    const Rgba8 bg = Rgba8::From(Color::Hex(0x102030));
    const Rgba8 red = Rgba8::From(Color::Hex(0xE74C3C));
    LineRenderer* line = nullptr;
    void SetUp() override {
        line = scene.CreateObject("Line")->AddComponent<LineRenderer>();
        line->startColor = line->endColor = Color::Hex(0xE74C3C);
        const Vec3 pts[] = {{-3, 0, 0}, {3, 0, 0}};
        line->SetPositions(pts);
    }
};

TEST_F(LineRendererTest, SolidLineWidthBlendsFromStartToEnd) {
    line->startWidth = 1.0f;
    line->endWidth = 0.1f;
    const Image img = Draw();
    struct Probe {
        Vec3 at;
        bool covered;
    };
    const Probe probes[] = {
        {{0, 0, 0}, true},        {{-2.8f, 0.4f, 0}, true},  // near the start the line is ~1 wide
        {{2.8f, 0.4f, 0}, false},                            // near the end only ~0.1
        {{2.8f, 0.0f, 0}, true},  {{0, -0.6f, 0}, false},   {{3.3f, 0, 0}, false},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(Near(PixelAtWorld(img, p.at), red), p.covered) << p.at.x << "," << p.at.y;
}

TEST_F(LineRendererTest, TurningLinesKeepTheirWidthAtTheJoint) {
    const Vec3 pts[] = {{-3, -2, 0}, {0, 1, 0}, {3, -2, 0}};
    line->SetPositions(pts);
    line->startWidth = line->endWidth = 0.4f;
    const Image img = Draw();
    EXPECT_TRUE(Near(PixelAtWorld(img, {0, 0.9f, 0}), red));
    EXPECT_TRUE(Near(PixelAtWorld(img, {-1.5f, -0.5f, 0}), red));
    EXPECT_TRUE(Near(PixelAtWorld(img, {0, -0.5f, 0}), bg));  // inside the bend: empty
}

TEST_F(LineRendererTest, DottedLinesLeaveGapsBetweenDots) {
    line->dotted = true;
    line->dotSpacing = 1.0f;
    line->startWidth = line->endWidth = 0.4f;
    const Image img = Draw();
    for (float x : {-3.0f, -2.0f, 0.0f, 2.0f, 3.0f})
        EXPECT_TRUE(Near(PixelAtWorld(img, {x, 0, 0}), red)) << x;
    for (float x : {-2.5f, -0.5f, 1.5f}) EXPECT_TRUE(Near(PixelAtWorld(img, {x, 0, 0}), bg)) << x;
}

TEST_F(LineRendererTest, LocalSpacePointsFollowTheObject) {
    line->useWorldSpace = false;
    line->startWidth = line->endWidth = 0.4f;
    line->transform().SetPosition({0, 2, 0});
    const Image img = Draw();
    EXPECT_TRUE(Near(PixelAtWorld(img, {0, 2, 0}), red));
    EXPECT_TRUE(Near(PixelAtWorld(img, {0, 0, 0}), bg));
    EXPECT_NEAR(line->bounds().center.y, 2, 1e-5f);
}

TEST_F(LineRendererTest, PositionsByIndexAndBadIndicesReportedOnce) {
    LogCapture log;
    line->SetPositionCount(3);
    line->SetPosition(2, {1, 2, 0});
    EXPECT_EQ(line->GetPosition(2), Vec3(1, 2, 0));
    line->SetPosition(3, {0, 0, 0});
    line->SetPosition(-1, {0, 0, 0});
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(line->GetPosition(7), Vec3());
    line->SetPositionCount(0);
    EXPECT_TRUE(Near(PixelAtWorld(Draw(), {0, 0, 0}), bg));  // fewer than two points: nothing
}

}  // namespace
