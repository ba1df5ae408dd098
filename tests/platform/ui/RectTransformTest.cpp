#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

void ExpectRect(const UiRect& r, UiRect want) {
    EXPECT_NEAR(r.min.x, want.min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, want.min.y, 1e-3f);
    EXPECT_NEAR(r.size.x, want.size.x, 1e-3f);
    EXPECT_NEAR(r.size.y, want.size.y, 1e-3f);
}

struct LayoutCase {
    const char* name;
    int screenW, screenH;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    UiRect want;  // screen pixels
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, PlacesTheElementOnScreen) {
    const LayoutCase& c = GetParam();
    UiFixture ui;
    ui.SetScreen(c.screenW, c.screenH);
    SceneObject* o = ui.Element("E", c.position, c.size);
    auto* rt = o->GetComponent<RectTransform>();
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    ExpectRect(rt->ScreenRect(), c.want);
}

// Reference resolution 1280x720, matching width and height halfway (in log space).
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Canvas, Layout,
    ::testing::Values(
        LayoutCase{"Centred", 1280, 720, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {{590, 335}, {100, 50}}},
        LayoutCase{"OffsetFromCentre", 1280, 720, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {100, 50}, {{690, 285}, {100, 50}}},
        LayoutCase{"BottomLeftCorner", 1280, 720, {0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 50}, {{20, 30}, {100, 50}}},
        LayoutCase{"TopRightCorner", 1280, 720, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 50}, {{1160, 640}, {100, 50}}},
        LayoutCase{"Stretched", 1280, 720, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{0, 0}, {1280, 720}}},
        LayoutCase{"StretchedWithMargins", 1280, 720, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {{20, 10}, {1240, 700}}},
        LayoutCase{"BottomStrip", 1280, 720, {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 80}, {{0, 10}, {1280, 80}}},
        // Twice the reference size: everything doubles, the corner stays the corner.
        LayoutCase{"DoubleScreenCorner", 2560, 1440, {0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 50}, {{40, 60}, {200, 100}}},
        LayoutCase{"DoubleScreenStretched", 2560, 1440, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{0, 0}, {2560, 1440}}},
        // Width x2, height x1: the scale is their geometric mean, sqrt 2.
        LayoutCase{"WideScreenCentred", 2560, 720, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100},
                   {{1280 - 70.7107f, 360 - 70.7107f}, {141.421f, 141.421f}}},
        LayoutCase{"WideScreenTopRight", 2560, 720, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100},
                   {{2560 - 141.421f, 720 - 141.421f}, {141.421f, 141.421f}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(RectTransform, ChildLaysOutInItsParentWithTheParentsScale) {
    UiFixture ui;
    SceneObject* panel = ui.Element("Panel", {0, 0}, {400, 200});
    panel->transform().SetLocalScale({0.5f, 0.5f, 1});
    SceneObject* child = ui.Element("Child", {10, 10}, {100, 40}, panel);
    auto* rt = child->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    // The panel covers 200x100 pixels about the screen centre; the child sits 5 px in from its
    // bottom-left corner at half size.
    ExpectRect(panel->GetComponent<RectTransform>()->ScreenRect(), {{540, 310}, {200, 100}});
    ExpectRect(rt->ScreenRect(), {{545, 315}, {50, 20}});
}

TEST(RectTransform, ScreenPointsMapToLocalPointsAndBack) {
    UiFixture ui;
    ui.SetScreen(1920, 1080);
    SceneObject* o = ui.Element("E", {50, 20}, {100, 100});
    auto* rt = o->GetComponent<RectTransform>();
    rt->pivot = {0, 1};
    for (Vec2 screen : {Vec2{0, 0}, Vec2{960, 540}, Vec2{1500.5f, 20.25f}}) {
        Vec2 local;
        ASSERT_TRUE(rt->ScreenPointToLocalPoint(screen, local));
        Vec2 back = rt->Space().ToScreen(local);
        EXPECT_NEAR(back.x, screen.x, 1e-3f);
        EXPECT_NEAR(back.y, screen.y, 1e-3f);
    }
    // The pivot is the local origin.
    Vec2 local;
    ASSERT_TRUE(rt->ScreenPointToLocalPoint(rt->ScreenPosition(), local));
    EXPECT_NEAR(local.x, 0, 1e-3f);
    EXPECT_NEAR(local.y, 0, 1e-3f);
}

TEST(RectTransform, AnElementScaledToNothingHasNoLocalPoints) {
    UiFixture ui;
    SceneObject* o = ui.Element("E", {}, {100, 100});
    o->transform().SetLocalScale({0, 1, 1});
    Vec2 local{7, 7};
    EXPECT_FALSE(o->GetComponent<RectTransform>()->ScreenPointToLocalPoint({640, 360}, local));
    EXPECT_EQ(local, (Vec2{7, 7}));
}

TEST(Canvas, LocalPointsAreCanvasUnitsFromTheScreenCentre) {
    UiFixture ui;
    ui.SetScreen(2560, 1440);
    Vec2 local;
    ASSERT_TRUE(ui.canvas->ScreenPointToLocalPoint({2560, 1440}, local));
    EXPECT_NEAR(local.x, 640, 1e-3f);
    EXPECT_NEAR(local.y, 360, 1e-3f);
    ExpectRect(ui.canvas->rect(), {{-640, -360}, {1280, 720}});
}

TEST(Canvas, WithoutAReferenceResolutionOneUnitIsOnePixel) {
    UiFixture ui;
    ui.SetScreen(2560, 1440);
    ui.canvas->referenceResolution = {0, 0};
    EXPECT_FLOAT_EQ(ui.canvas->ScaleFactor(), 1);
    ui.canvas->referenceResolution = {1280, 720};
    ui.canvas->matchWidthOrHeight = 1;
    ui.SetScreen(1280, 1440);
    EXPECT_FLOAT_EQ(ui.canvas->ScaleFactor(), 2);  // matches the height only
}

}  // namespace

// A minimum size lowers the blended scale only where the screen's shape would leave the canvas
// fewer units than that; where it has the room, the blend stands.
TEST(Canvas, AMinimumSizeKeepsThatManyUnitsOnAnyShape) {
    const struct {
        int width, height;
        Vec2 units;  // the canvas rectangle's size with a minimum of 720 x 720
    } cases[] = {
        {1280, 720, {1280, 720}},                                   // the reference: the blend's own
        {800, 600, {1108.51f, 831.38f}}, {720, 1280, {720, 1280}},  // portrait at the blend's own scale
        {1080, 2400, {720, 1600}},                                  // a tall phone: 720 across
        {2560, 1080, {1706.67f, 720}},                              // 21:9: 720 up instead of 623
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        UiFixture ui;
        ui.SetScreen(c.width, c.height);
        ui.canvas->minimumSize = {720, 720};
        const Vec2 size = ui.canvas->rect().size;
        EXPECT_NEAR(size.x, c.units.x, 0.01f);
        EXPECT_NEAR(size.y, c.units.y, 0.01f);
    }
}
