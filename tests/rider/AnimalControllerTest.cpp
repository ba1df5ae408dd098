/*
 * Builds a rider in a small physics world, steps it, and checks what its controller does: the
 * lines it logs, the static OnInit announcement, the inputs it passes to the motor and the
 * resulting body velocity. Init runs inside the first step, so a test that observes it attaches
 * its listener and log capture after BuildRider and before stepping. Tests of running behaviour
 * settle the rider first and then issue commands. The last group needs no rider: it calls a static
 * position comparison on bare scene objects.
 */
#include "FieldDump.h"
#include "RiderWorld.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One OnInit call as it was received. The defaulted equality compares the controller by pointer,
// so comparing whole vectors checks the identity, the flag, the order and the number of calls
// together.
struct Announcement {
    AnimalController* controller;
    bool isInitialized;
    bool operator==(const Announcement&) const = default;
};

// Listens to the static OnInit for the lifetime of a test.
struct InitListener {
    std::vector<Announcement> heard;
    // The callback writes to heard through this, so the listener must stay where it was built.
    // Keep token declared after heard: members are destroyed in reverse order, which ends the
    // subscription before the vector goes away.
    Subscription token = AnimalController::OnInit.Subscribe([this](AnimalController* c, bool ok) {
        heard.push_back({c, ok});
    });
};

// The order matters, because the test compares log lines by index. BuildRider adds none of these
// modules, so both cases with data expect the full list at Info level.
const std::vector<std::string> kAbsentModules = {
    "Please add Animal Animator component (Rider)", "Please add Animal Audio component (Rider)",
    "Please add Animal Aligner component (Rider)",  "Please add Animal Health component (Rider)",
    "Please add Animal Stamina component (Rider)",  "Please add range attack component (Rider)",
    "Please add melee attack component (Rider)"};

// announced and initialized are separate because a missing motor still announces the rider, with
// false, while missing data ends Init with a single error and no announcement.
struct InitCase {
    const char* name;
    bool withData;
    bool withMotor;
    std::vector<LogLine> lines;  // exactly what Init writes, in order
    bool announced;
    bool initialized;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const InitCase& c, std::ostream* os) { *os << c.name; }

// Appends rest to its own copy of first, all at one level. NoMotor gives one error followed by
// seven infos, eight lines in all; an empty first leaves just the seven.
std::vector<LogLine> Lines(std::vector<LogLine> first, LogLevel level, const std::vector<std::string>& rest) {
    for (const std::string& m : rest) first.push_back({level, m});
    return first;
}

class ControllerInit : public ::testing::TestWithParam<InitCase> {};

TEST_P(ControllerInit, ReportsWhatIsMissingAndAnnouncesTheRider) {
    const InitCase& c = GetParam();
    RiderWorld w;
    w.FlatGround();
    w.BuildRider({0, 0}, c.withMotor, c.withData);
    InitListener listener;
    LogCapture log;
    w.Steps(1);  // Init runs before the controller's first frame
    // Must stop the test on a mismatch, since the loop below indexes the captured lines by the
    // expected count.
    ASSERT_EQ(log.Lines().size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(log.Lines()[i].level, c.lines[i].level) << i;
        EXPECT_EQ(log.Lines()[i].message, c.lines[i].message) << i;
    }
    const std::vector<Announcement> expected =
        c.announced ? std::vector<Announcement>{{w.controller, c.initialized}} : std::vector<Announcement>{};
    EXPECT_EQ(listener.heard, expected);
    EXPECT_EQ(FieldDump::Read(*w.controller, "isInitialized"), c.initialized ? "true" : "false");

    // An uninitialised rider is inert: no loop runs, no command acts, nothing more is logged.
    log.Clear();
    w.controller->Jump();
    w.controller->Dash();
    w.controller->MeleeAttack();
    w.controller->StartShooting();
    w.controller->StopShooting();
    w.driver->move = {1, 0};
    w.Seconds(1);
    // This part runs for the initialised case too, so ordinary commands and a second of riding
    // must not log there either.
    EXPECT_TRUE(log.Lines().empty());
    if (!c.initialized) {
        EXPECT_NEAR(w.rb->velocity().x, 0, 1e-4f);
        // The motor pointer is null in the cases built without one. IsGrounded stays false despite
        // the flat ground because the motor's ground check has never run.
        if (w.motor) {
            EXPECT_FALSE(w.motor->IsGrounded);
            EXPECT_FALSE(w.motor->InputJump);
        }
    }
    // Holds in all four cases, initialised or not: without a stamina module the controller reports
    // 0.
    EXPECT_EQ(w.controller->AnimalStamina(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Riders, ControllerInit,
    ::testing::Values(InitCase{"NoDataAsset",
                               false,
                               true,
                               {{LogLevel::Error, "Please assign Animal Data (Rider)"}},
                               false,
                               false},
                      InitCase{"NoDataAssetNoMotor",
                               false,
                               false,
                               {{LogLevel::Error, "Please assign Animal Data (Rider)"}},
                               false,
                               false},
                      InitCase{"NoMotor", true, false,
                               Lines({{LogLevel::Error, "Please add Animal Motor component (Rider)"}},
                                     LogLevel::Info, kAbsentModules),
                               true, false},
                      InitCase{"DataAndMotor", true, true, Lines({}, LogLevel::Info, kAbsentModules), true,
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimalController, RunsTheMotorEvenWhenTheMotorsOwnCheckFails) {
    RiderWorld w;
    w.FlatGround();
    w.BuildRider();
    // Has to be cleared before the first step, where Init checks the reference. The motor's
    // failure does not reach the controller, which still announces true.
    w.motor->groundCheckPosition = nullptr;
    InitListener listener;
    LogCapture log;
    w.Steps(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Please assign ground check position (Rider)"));
    EXPECT_EQ(listener.heard, (std::vector<Announcement>{{w.controller, true}}));
    w.driver->move = {1, 0};
    w.Seconds(1);
    EXPECT_NEAR(w.rb->velocity().x, 0, 1e-4f);  // the motor stays inert
    // Still one error after a second of frames: the failed check is reported at Init and not
    // repeated by the loops.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST(AnimalController, ReportsAMotorRemovedFromARunningRiderOnEveryStep) {
    RiderWorld w;
    w.FlatGround();
    w.BuildRider();
    // Routes input through the controller instead of straight to the motor, so Speed reflects the
    // controller's own path.
    w.driver->direct = false;
    w.Settle();
    w.driver->move = {1, 0};
    w.Seconds(0.5f);
    // Shows the rider was really moving, which gives the final check for zero speed its meaning.
    ASSERT_GT(w.controller->Speed(), 0.1f);
    w.engine.Destroy(w.motor);
    w.Steps(1);  // destroyed at the end of this frame
    // Capturing starts once the motor is gone, so five steps must give exactly five errors. A
    // sixth would mean that Jump had logged one as well.
    LogCapture log;
    w.controller->Jump();
    w.Steps(5);
    EXPECT_EQ(log.Count(LogLevel::Error), 5u);
    for (const LogLine& line : log.Lines())
        EXPECT_EQ(line.message, "Please add Animal Motor component (Rider)");
    EXPECT_EQ(w.controller->Speed(), 0);
}

TEST(AnimalController, JumpCommandReachesTheMotor) {
    RiderWorld w;
    w.FlatGround();
    w.BuildRider();
    w.Settle();
    int jumps = 0;
    Subscription s = w.motor->OnJump.Subscribe([&] { ++jumps; });
    w.controller->Jump();
    EXPECT_TRUE(w.motor->InputJump);
    // Two steps suffice only because Settle has outlasted the cool-down that starts at Init;
    // otherwise the jump would still be pending.
    w.Steps(2);
    EXPECT_EQ(jumps, 1);
}

// Without a stamina module canDash stays false: the dash command is ignored before it reaches
// the motor, even with CanDash set in the tuning.
TEST(AnimalController, DashCommandNeedsStamina) {
    RiderWorld w;
    w.data.motorData.CanDash = true;
    w.FlatGround();
    w.BuildRider();
    w.Settle();
    w.controller->Dash();
    EXPECT_FALSE(w.motor->InputDash);
    w.Steps(5);
    // A dash switches the body collider off, so an enabled collider shows that none started.
    EXPECT_TRUE(w.body->enabled());
}

TEST(AnimalController, RidesWithThePreviousFramesInput) {
    RiderWorld w;
    w.FlatGround();
    w.BuildRider();
    w.Settle();
    w.driver->move = {1, 0};
    w.Steps(1);  // written after this frame's InputLoop
    EXPECT_EQ(w.motor->InputMove, Vec2{});
    w.Steps(1);
    EXPECT_EQ(w.motor->InputMove, (Vec2{1, 0}));
}

struct FrontCase {
    const char* name;
    float myX;
    float targetX;
    float myScaleX;  // which way the rider faces does not matter
    bool front;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const FrontCase& c, std::ostream* os) { *os << c.name; }

class SceneObjectAtFront : public ::testing::TestWithParam<FrontCase> {};

TEST_P(SceneObjectAtFront, ComparesWorldX) {
    const FrontCase& c = GetParam();
    EngineFixture f;
    SceneObject* parent = f.scene.CreateObject("Parent");
    // For TargetRight the parent is at -1 and the local x is 1, giving world x 0 against a target
    // at 1. Comparing local x instead would see 1 against 1 and wrongly return false.
    parent->transform().SetPosition({c.myX - 1, 5, 0});
    SceneObject* me = f.scene.CreateObject("Me", &parent->transform());
    me->transform().SetLocalPosition({1, 0, 0});  // world x is myX only through the parent
    me->transform().SetLocalScale({c.myScaleX, 1, 1});
    SceneObject* target = f.scene.CreateObject("Target");
    // The heights differ, 5 against -3, to show that only x counts. The comparison is strict, so
    // equal x is not in front.
    target->transform().SetPosition({c.targetX, -3, 0});
    EXPECT_EQ(AnimalController::IsSceneObjectAtFront(me->transform(), target->transform()), c.front);
}

INSTANTIATE_TEST_SUITE_P(Positions, SceneObjectAtFront,
                         ::testing::Values(FrontCase{"TargetRight", 0, 1, 1, true},
                                           FrontCase{"TargetLeft", 1, 0, 1, false},
                                           FrontCase{"EqualX", 2, 2, 1, false},
                                           FrontCase{"TargetRightFacingLeft", 0, 1, -1, true},
                                           FrontCase{"TargetLeftFacingLeft", 1, 0, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
