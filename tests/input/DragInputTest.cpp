#include "input/DragInput.h"
#include "input/DragPanelScene.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// One step a frame: "touch ..." lines are sent before the frame, "wait N" runs N frames without
// input, "scale S" sets the time scale.
struct GestureCase {
    const char* name;
    std::vector<std::string> steps;
    Lines want;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

void Play(DragPanelScene& s, const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
        if (step.rfind("wait ", 0) == 0) s.Wait(std::stoi(step.substr(5)));
        else if (step.rfind("scale ", 0) == 0) Time::SetTimeScale(std::stof(step.substr(6)));
        else s.SendFrame(step);
    }
}

class Gesture : public ::testing::TestWithParam<GestureCase> {};

TEST_P(Gesture, RaisesTheEventsInOrder) {
    DragPanelScene s;
    Play(s, GetParam().steps);
    EXPECT_EQ(s.journal.lines, GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    DragInput, Gesture,
    ::testing::Values(
        GestureCase{
            "Tap", {"touch down 0 300 300", "wait 5", "touch up 0 300 300"}, {"Drag(false)", "Swipe(Tap)"}},
        // A wiggle under the swipe distance is still a tap.
        GestureCase{"TapWithWiggle",
                    {"touch down 0 300 300", "touch move 0 340 320", "touch up 0 340 320"},
                    {"Drag(false)", "Swipe(Tap)"}},
        // 120 px within two frames of the begin-drag: one swipe; the release is then no tap.
        GestureCase{"Flick",
                    {"touch down 0 300 300", "touch move 0 360 300", "touch move 0 420 300",
                     "touch move 0 480 300", "touch up 0 480 300"},
                    {"Swipe(Right)", "Drag(false)"}},
        // 10 px a frame reaches 100 px only after the swipe window has closed.
        GestureCase{
            "SlowDrag",
            {"touch down 0 300 300", "touch move 0 310 300", "touch move 0 320 300", "touch move 0 330 300",
             "touch move 0 340 300", "touch move 0 350 300", "touch move 0 360 300", "touch move 0 370 300",
             "touch move 0 380 300", "touch move 0 390 300", "touch move 0 400 300", "touch move 0 410 300",
             "touch move 0 420 300", "touch up 0 420 300"},
            {"Drag(false)"}},
        GestureCase{"HoldBecomesAnAim",
                    {"touch down 0 300 300", "wait 30", "touch up 0 300 300"},
                    {"Drag(true)", "Drag(false)"}},
        // A swipe does not end the press: held on, it still becomes an aim.
        GestureCase{"SwipeThenHold",
                    {"touch down 0 300 300", "touch move 0 300 420", "wait 30", "touch up 0 300 420"},
                    {"Swipe(Up)", "Drag(true)", "Drag(false)"}},
        // Aiming, the finger slides onto the jump button: the aim goes on until the release.
        GestureCase{
            "AimOntoJumpButton",
            {"touch down 0 1000 110", "wait 30", "touch move 0 1140 110", "wait 5", "touch up 0 1140 110"},
            {"Drag(true)", "Swipe(Right)", "Drag(false)"}},
        // Leaving onto anything else ends the press as a release would; the release then does nothing.
        GestureCase{"LeaveOntoAnotherButton",
                    {"touch down 0 200 110", "touch move 0 140 110", "wait 3", "touch up 0 140 110"},
                    {"Drag(false)", "Swipe(Tap)"}},
        GestureCase{"LeaveWhileAiming",
                    {"touch down 0 200 110", "wait 30", "touch move 0 140 110", "touch up 0 140 110"},
                    {"Drag(true)", "Drag(false)"}},
        GestureCase{
            "MouseTap", {"pointer down 300 300", "pointer up 300 300"}, {"Drag(false)", "Swipe(Tap)"}},
        // Paused, a press never becomes an aim ...
        GestureCase{"PausedHold",
                    {"touch down 0 300 300", "scale 0", "wait 60", "touch up 0 300 300"},
                    {"Drag(false)", "Swipe(Tap)"}},
        GestureCase{"HoldResumesAfterPause",
                    {"touch down 0 300 300", "scale 0", "wait 60", "scale 1", "wait 30"},
                    {"Drag(true)"}},
        // ... and a swipe window never closes.
        GestureCase{
            "PausedSwipeWindow",
            {"touch down 0 300 300", "touch move 0 330 300", "scale 0", "wait 60", "touch move 0 420 300"},
            {"Swipe(Right)"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DiagonalCase {
    const char* name;
    float dx, dy;  // pixels, in one move
    float maximumRange;
    Lines want;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const DiagonalCase& c, std::ostream* os) { *os << c.name; }

class Diagonal : public ::testing::TestWithParam<DiagonalCase> {};

TEST_P(Diagonal, FallsInItsSector) {
    const DiagonalCase& c = GetParam();
    DragPanelScene s;
    s.panel->maximumRange = c.maximumRange;
    s.SendFrame("touch down 0 600 400");
    s.SendFrame(fmt::format("touch move 0 {} {}", 600 + c.dx, 400 + c.dy));
    EXPECT_EQ(s.journal.lines, c.want);
}

INSTANTIATE_TEST_SUITE_P(DragInput, Diagonal,
                         ::testing::Values(DiagonalCase{"At45", 80, 80, 90, {"Swipe(Right)"}},
                                           DiagonalCase{"AtMinus45", -80, 80, 90, {"Swipe(Up)"}},
                                           DiagonalCase{"At135", 80, -80, 90, {"Swipe(Down)"}},
                                           DiagonalCase{"AtMinus135", -80, -80, 90, {"Swipe(Left)"}},
                                           DiagonalCase{"StraightDown", 0, -120, 90, {"Swipe(Down)"}},
                                           DiagonalCase{"StraightLeft", -120, 0, 90, {"Swipe(Left)"}},
                                           // Narrow sectors drop what falls between them; wide ones overlap
                                           // and the order Up, Down, Right, Left decides.
                                           DiagonalCase{"BetweenNarrowSectors", 80, 80, 60, {}},
                                           DiagonalCase{"InsideANarrowSector", 20, 110, 60, {"Swipe(Up)"}},
                                           DiagonalCase{"OverlappingSectors", 80, 80, 180, {"Swipe(Up)"}},
                                           DiagonalCase{
                                               "OverlappingSectorsDownFirst", 80, -80, 180, {"Swipe(Down)"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DragInput, AHeldPressAimsFromThePointerBackToThePress) {
    DragPanelScene s;
    const Vec2 press = DragPanelScene::Pixel(1, 0.5f);
    s.SendFrame(fmt::format("touch down 0 {} {}", press.x, press.y));
    EXPECT_FALSE(s.line->enabled());
    s.Wait(30);
    ASSERT_EQ(s.journal.lines, (Lines{"Drag(true)"}));
    // Not moved yet: no aim.
    EXPECT_EQ(s.panel->GetDistance(), 0);
    EXPECT_EQ(s.panel->GetNormalizedDirection(), Vec3{});
    EXPECT_TRUE(s.line->enabled());

    // A small first move, and the swipe window closes before the pull.
    s.SendFrame(fmt::format("touch move 0 {} {}", press.x, press.y - 12));
    s.Wait(10);
    const Vec2 pull = DragPanelScene::Pixel(-2, -3.5f);
    s.SendFrame(fmt::format("touch move 0 {} {}", pull.x, pull.y));
    EXPECT_NEAR(s.panel->GetDistance(), 5, 1e-4f);
    Vec3 aim = s.panel->GetNormalizedDirection();
    EXPECT_NEAR(aim.x, 0.6f, 1e-4f);
    EXPECT_NEAR(aim.y, 0.8f, 1e-4f);
    // The line runs from the press to the pointer, in world units.
    ASSERT_EQ(s.line->positionCount(), 2);
    EXPECT_NEAR(s.line->GetPosition(0).x, 1, 1e-4f);
    EXPECT_NEAR(s.line->GetPosition(1).y, -3.5f, 1e-4f);
    s.Wait(30);
    EXPECT_EQ(s.journal.lines, (Lines{"Drag(true)"}));  // once per press

    s.SendFrame(fmt::format("touch up 0 {} {}", pull.x, pull.y));
    EXPECT_FALSE(s.line->enabled());
    EXPECT_EQ(s.journal.lines, (Lines{"Drag(true)", "Drag(false)"}));
}

TEST(DragInput, DisableDragHidesAndShowsTheLine) {
    DragPanelScene s;
    s.panel->DisableDrag(false);
    EXPECT_TRUE(s.line->enabled());
    s.panel->DisableDrag(true);
    EXPECT_FALSE(s.line->enabled());
}

TEST(DragInput, AnnouncesItselfWhenItStarts) {
    std::vector<DragInput*> heard;
    Subscription sub = DragInput::OnInit.Subscribe([&](DragInput* d) { heard.push_back(d); });
    DragPanelScene s;
    EXPECT_EQ(heard, (std::vector<DragInput*>{s.panel}));
}

TEST(DragInput, MissingReferencesAreReportedAndHarmless) {
    LogCapture log;
    UiFixture ui;
    SceneObject* o = ui.Stretched("DragPanel");
    auto* panel = o->AddComponent<DragInput>();
    ui.scene.CreateObject("Driver")->AddComponent<EachFrame>()->call = [panel] { panel->InputLoop(); };
    ui.Frame();
    for (const char* missing : {"Input Line", "Start Position", "End Position"})
        EXPECT_TRUE(
            log.Contains(LogLevel::Warning, fmt::format("Please assign {} (Canvas/DragPanel)", missing)))
            << missing;
    ui.SendFrame("touch down 0 300 300");
    for (int i = 0; i < 30; ++i) ui.Frame();
    ui.SendFrame("touch up 0 300 300");
    EXPECT_EQ(panel->GetDistance(), 0);
    EXPECT_EQ(panel->GetNormalizedDirection(), Vec3{});
}

}  // namespace
