#include "input/AnimalInput.h"
#include "input/RiderWithInput.h"
#include "rider/AnimalStamina.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(AnimalInput, BeforeTheControllerAnnouncesItselfNothingHappens) {
    RiderWithInput w(false);
    w.BuildRider({0, 0}, true, false);  // no data asset: the controller never announces itself
    w.driver->SetEnabled(false);
    w.Settle();
    w.Touch("down", 0, RiderWithInput::kForward);
    w.Touch("down", 1, {640, 500});  // on the drag panel, held well past the hold time
    w.Steps(30);
    w.Send("key down Right");
    w.Steps(10);
    EXPECT_EQ(w.controller->InputMove, Vec2{});
    EXPECT_TRUE(w.journal.lines.empty()) << "the panel's hold timer ran";
    EXPECT_NEAR(w.rb->velocity().x, 0, 1e-3f);
}

TEST(AnimalInput, AControllerThatFailedToInitialiseIsNotTaken) {
    RiderWithInput w(false);
    w.BuildRider({0, 0}, false);  // no motor: OnInit(controller, false)
    w.driver->SetEnabled(false);
    w.Steps(2);
    w.Touch("down", 0, {640, 500});
    w.Steps(30);
    EXPECT_TRUE(w.journal.lines.empty());
}

struct MoveCase {
    const char* name;
    std::vector<std::string> steps;  // each sent before one frame
    float move;                      // InputMove.x afterwards
    bool run;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class Move : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Move, WritesTheControllersInput) {
    const MoveCase& c = GetParam();
    RiderWithInput w;
    w.Settle();
    for (const std::string& step : c.steps) w.SendFrame(step);
    EXPECT_FLOAT_EQ(w.controller->InputMove.x, c.move);
    EXPECT_EQ(w.controller->InputMove.y, 0);
    EXPECT_EQ(w.controller->InputMoveModifier, c.run);
}

INSTANTIATE_TEST_SUITE_P(
    AnimalInput, Move,
    ::testing::Values(
        MoveCase{"Nothing", {""}, 0, false}, MoveCase{"ForwardButton", {"touch down 0 140 110"}, 1, false},
        MoveCase{"ForwardButtonReleased", {"touch down 0 140 110", "touch up 0 140 110"}, 0, false},
        MoveCase{"BackwardButton", {"pointer down 300 110"}, -1, false},
        // The last button event decides, even with Forward still held.
        MoveCase{"ForwardHeldBackwardTapped",
                 {"touch down 0 140 110", "touch down 1 300 110", "touch up 1 300 110"},
                 0,
                 false},
        MoveCase{"RightKey", {"key down Right"}, 1, false}, MoveCase{"LeftKey", {"key down A"}, -1, false},
        MoveCase{"AnalogueAxis", {"axis Horizontal 0.35"}, 0.35f, false},
        // A held direction button wins over the keyboard.
        MoveCase{"ButtonOverKeyboard", {"key down Left", "touch down 0 140 110"}, 1, false},
        MoveCase{"KeyboardBackAfterRelease",
                 {"key down Left", "touch down 0 140 110", "touch up 0 140 110"},
                 -1,
                 false},
        MoveCase{"ShiftRuns", {"key down Right\nkey down Left Shift"}, 1, true},
        MoveCase{"ShiftReleased", {"key down Left Shift", "key up Left Shift"}, 0, false},
        MoveCase{"RunToggle", {"touch down 0 1200 660", "touch up 0 1200 660"}, 0, true},
        MoveCase{
            "RunToggleTwice",
            {"touch down 0 1200 660", "touch up 0 1200 660", "touch down 0 1200 660", "touch up 0 1200 660"},
            0,
            false}),
    [](const auto& info) { return std::string(info.param.name); });

struct JumpCase {
    const char* name;
    const char* press;
};

TEST(AnimalInput, TheJumpButtonAndSpaceMakeTheRiderJump) {
    for (const JumpCase& c :
         {JumpCase{"jump button", "touch down 0 1140 110"}, JumpCase{"space", "key down Space"}}) {
        RiderWithInput w;
        w.Settle();
        ASSERT_TRUE(w.motor->IsGrounded) << c.name;
        w.SendFrame(c.press);
        EXPECT_TRUE(w.StepUntil([&] { return w.rb->velocity().y > 1; }, 10)) << c.name;
        EXPECT_TRUE(w.StepUntil([&] { return !w.motor->IsGrounded; }, 20)) << c.name;
        EXPECT_TRUE(w.StepUntil([&] { return w.motor->IsGrounded; }, 200)) << c.name << " never landed";
    }
}

TEST(AnimalInput, ReleasingTheJumpButtonDoesNotJump) {
    RiderWithInput w;
    w.Settle();
    w.Touch("down", 0, RiderWithInput::kJump);
    ASSERT_TRUE(w.StepUntil([&] { return w.motor->IsGrounded && w.rb->velocity().y <= 0; }, 300));
    w.Steps(5);
    w.Touch("up", 0, RiderWithInput::kJump);
    w.Steps(5);
    EXPECT_FALSE(w.motor->InputJump);
    EXPECT_TRUE(w.motor->IsGrounded);
}

// Every dash request pays for itself out of stamina, so the stamina left counts the dashes the
// controller took.
struct DashCase {
    const char* name;
    std::vector<std::string> steps;
    float cost;
    float staminaLeft;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const DashCase& c, std::ostream* os) { *os << c.name; }

class Dash : public ::testing::TestWithParam<DashCase> {};

TEST_P(Dash, ReachesTheController) {
    const DashCase& c = GetParam();
    RiderWithInput w;
    w.data.staminaData.FillRate = 0;
    w.data.staminaData.DepletionRate = 0;
    w.data.staminaData.DashDepletionRate = c.cost;
    auto* stamina = w.rider->AddComponent<AnimalStamina>();
    w.controller->animalStamina = stamina;
    w.Settle();
    ASSERT_FLOAT_EQ(stamina->Stamina(), 1);
    for (const std::string& step : c.steps) w.SendFrame(step);
    EXPECT_NEAR(stamina->Stamina(), c.staminaLeft, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    AnimalInput, Dash,
    ::testing::Values(
        // The dash button asks on the press and again on the release ...
        DashCase{"ButtonPressAndRelease", {"touch down 0 980 110", "", "touch up 0 980 110"}, 0.01f, 0.98f},
        // ... and the second request is refused when the first has spent too much.
        DashCase{"SecondRequestRefused", {"touch down 0 980 110", "", "touch up 0 980 110"}, 0.5f, 0.5f},
        DashCase{"ButtonHeld", {"touch down 0 980 110", "", "", ""}, 0.01f, 0.99f},
        DashCase{"XKey", {"key down X", "", "key up X"}, 0.01f, 0.99f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimalInput, HoldingTheForwardButtonRidesLikeTheKey) {
    float speeds[2];
    for (int i = 0; i < 2; ++i) {
        RiderWithInput w;
        w.Settle();
        if (i == 0) w.Touch("down", 0, RiderWithInput::kForward);
        else w.SendFrame("key down Right");
        w.Seconds(2);
        speeds[i] = w.rb->velocity().x;
    }
    EXPECT_NEAR(speeds[0], 2.5f, 0.25f);
    EXPECT_FLOAT_EQ(speeds[0], speeds[1]);
}

TEST(AnimalInput, TheDragPanelsAimGoesToTheController) {
    RiderWithInput w;
    w.Settle();
    const Vec2 press = DragPanel::Pixel(1, 0.5f);
    w.Touch("down", 0, press);
    w.Steps(20);  // past the hold time: aiming
    ASSERT_EQ(w.journal.lines, (Lines{"Drag(true)"}));
    EXPECT_EQ(w.controller->shootDirection, Vec2{});
    EXPECT_EQ(w.controller->shootForce, 0);
    w.Touch("move", 0, press - Vec2{0, 12});
    w.Steps(10);
    w.Touch("move", 0, DragPanel::Pixel(-2, -3.5f));
    EXPECT_NEAR(w.controller->shootDirection.x, 0.6f, 1e-4f);
    EXPECT_NEAR(w.controller->shootDirection.y, 0.8f, 1e-4f);
    EXPECT_NEAR(w.controller->shootForce, 5, 1e-4f);
    w.Touch("up", 0, DragPanel::Pixel(-2, -3.5f));
    EXPECT_EQ(w.journal.lines, (Lines{"Drag(true)", "Drag(false)"}));
}

TEST(AnimalInput, TheLastPanelAnnouncedIsTheOneDriven) {
    RiderWithInput w;
    // A second, smaller panel on the left half, over the first; it starts after it.
    SceneObject* second = w.Element("SecondPanel", {-320, 0}, {640, 720});
    auto* other = second->AddComponent<DragInput>();
    other->startPosition = w.panel->startPosition;
    other->endPosition = w.panel->endPosition;
    w.Settle();
    w.Touch("down", 0, {1000, 500});  // on the first panel only: its clock is not driven
    w.Steps(30);
    w.Touch("up", 0, {1000, 500});
    EXPECT_EQ(w.journal.lines, (Lines{"Drag(false)", "Swipe(Tap)"}));
    w.journal.Clear();
    w.Touch("down", 0, {300, 500});
    w.Steps(30);
    EXPECT_EQ(w.journal.lines, (Lines{"Drag(true)"}));
}

}  // namespace
