/*
 * Draws a red line into an offscreen frame and reads single pixels at world points to check its
 * width, joints, dots and coordinate space; further tests check the point list itself. Points come
 * either from calls on the line or from a LinePointSource, which is asked lazily: PointsChanged
 * marks the points stale and the next read fetches them once. Setting points by hand ends the
 * source. Each test gets a new scene and line, so no settings carry over.
 */
#include "RenderFixture.h"
#include "platform/Log.h"
#include "platform/content/FieldDumper.h"
#include "platform/render/LineRenderer.h"

#include <functional>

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
    // A probe is covered when it lies within half the width. With a linear blend over the 6 units,
    // x = -2.8 has width 1 - 0.9 * 0.2 / 6 = 0.97, so 0.4 off the axis is inside 0.485; at x = 2.8
    // the width is 0.13 and 0.4 is far outside.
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
    // 0.1 below the bend at (0, 1), within the half width of 0.2; the next probe is the midpoint
    // of the first segment.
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
    // Dots sit one unit apart from x = -3 with radius 0.2, so these halfway points are 0.3 clear
    // of the nearest edge.
    for (float x : {-2.5f, -0.5f, 1.5f}) EXPECT_TRUE(Near(PixelAtWorld(img, {x, 0, 0}), bg)) << x;
}

TEST_F(LineRendererTest, LocalSpacePointsFollowTheObject) {
    line->useWorldSpace = false;
    line->startWidth = line->endWidth = 0.4f;
    line->transform().SetPosition({0, 2, 0});
    const Image img = Draw();
    EXPECT_TRUE(Near(PixelAtWorld(img, {0, 2, 0}), red));
    EXPECT_TRUE(Near(PixelAtWorld(img, {0, 0, 0}), bg));
    // Bounds are in world space even when the points are local: y = 0 plus the object's 2.
    EXPECT_NEAR(line->bounds().center.y, 2, 1e-5f);
}

TEST_F(LineRendererTest, PositionsByIndexAndBadIndicesReportedOnce) {
    LogCapture log;
    line->SetPositionCount(3);
    line->SetPosition(2, {1, 2, 0});
    EXPECT_EQ(line->GetPosition(2), Vec3(1, 2, 0));
    line->SetPosition(3, {0, 0, 0});
    line->SetPosition(-1, {0, 0, 0});
    // Indices 3 and -1 are both out of range for three points, yet together they log one error.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(line->GetPosition(7), Vec3());
    line->SetPositionCount(0);
    EXPECT_TRUE(Near(PixelAtWorld(Draw(), {0, 0, 0}), bg));  // fewer than two points: nothing
}

// A source whose points are its position along x; it counts how often it is asked.
struct CountingSource : LinePointSource {
    float x = 0;
    mutable int asked = 0;
    void FillLinePoints(std::vector<Vec3>& points) const override {
        ++asked;
        points.assign({{x, 0, 0}, {x, 1, 0}});
    }
};

TEST_F(LineRendererTest, ASourcesPointsAreAskedForAtTheFirstReadAfterEachChange) {
    CountingSource source;
    line->startWidth = line->endWidth = 0.4f;
    line->SetPointSource(&source);
    EXPECT_EQ(source.asked, 0);  // nothing read yet
    // Each way of reading the points: one point, all of them, bounds, the drawing, the dump.
    const std::function<float()> reads[] = {
        [&] { return line->GetPosition(0).x; },
        [&] { return line->positions()[1].x; },
        [&] { return line->bounds().center.x; },
        [&] {
            // -1 stands for a missed pixel. This is read 3, where source.x is 1, so the two can't
            // be confused; at index 1 source.x would itself be -1 and a miss would pass.
            return Near(PixelAtWorld(Draw(), {source.x, 0.5f, 0}), red) ? source.x : -1.0f;
        },
        [&] {
            const auto dump = FieldDumper::Dump([&](Fields& f) { line->Describe(f); }, {});
            return dump["positions"][0][0].get<float>();
        },
    };
    for (std::size_t i = 0; i < std::size(reads); ++i) {
        SCOPED_TRACE(i);
        // A different x for each read, from -2 up to 2, so points left from the previous read
        // can't pass.
        source.x = static_cast<float>(i) - 2;
        line->PointsChanged();
        const int before = source.asked;
        EXPECT_FLOAT_EQ(reads[i](), source.x);
        EXPECT_EQ(source.asked, before + 1);
        reads[i]();
        EXPECT_EQ(source.asked, before + 1) << "asked again without a change";
    }
}

TEST_F(LineRendererTest, EndingASourceKeepsTheLastPointsItGave) {
    // Each way of ending it, after a change nobody had read yet.
    const std::function<void()> ends[] = {
        [&] { line->SetPointSource(nullptr); },
        [&] {
            // Only point 1 changes, so point 0 must still show the source's x.
            line->SetPosition(1, {5, 5, 0});
        },
        [&] { line->SetPositionCount(2); },
    };
    for (std::size_t i = 0; i < std::size(ends); ++i) {
        SCOPED_TRACE(i);
        CountingSource source;
        line->SetPointSource(&source);
        source.x = 7;
        line->PointsChanged();
        // The change to x = 7 is still unread here, so ending the source has to fetch its points
        // before letting go of it.
        ends[i]();
        EXPECT_EQ(line->pointSource(), nullptr);
        EXPECT_EQ(line->GetPosition(0), Vec3(7, 0, 0));
        source.x = 8;
        line->PointsChanged();  // no longer its source: nothing changes
        EXPECT_EQ(line->GetPosition(0), Vec3(7, 0, 0));
    }
    CountingSource source;
    line->SetPointSource(&source);
    const Vec3 pts[] = {{-1, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    line->SetPositions(pts);  // points set by hand replace the source's
    line->PointsChanged();
    EXPECT_EQ(line->positionCount(), 3);
    EXPECT_EQ(line->pointSource(), nullptr);
}

}  // namespace
