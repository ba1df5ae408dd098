#include "FieldDump.h"
#include "RiderWorld.h"
#include "platform/Log.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

bool StateFlag(AnimalMotor& motor, const std::string& name) { return FieldDump::Read(motor, name) == "true"; }

// ---- ground movement ----

struct SpeedCase {
    const char* name;
    bool throughController;  // the controller gates run input with canRun (false without stamina)
    bool run;
    bool CanRun;
    float topSpeed;
    float normalized;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class MotorSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(MotorSpeed, FullInputReachesTheTopSpeedAndHoldsIt) {
    const SpeedCase& c = GetParam();
    RiderWorld w;
    w.data.motorData.CanRun = c.CanRun;
    w.FlatGround();
    w.BuildRider();
    w.driver->direct = !c.throughController;
    w.Settle();
    w.driver->move = {1, 0};
    w.driver->run = c.run;
    w.Seconds(2);
    for (int i = 0; i < 50; ++i) {
        w.Steps(1);
        ASSERT_NEAR(w.rb->velocity().x, c.topSpeed, 0.02f) << "step " << i;
        ASSERT_NEAR(w.rb->velocity().y, 0, 0.05f);
    }
    EXPECT_TRUE(w.motor->IsGrounded);
    EXPECT_NEAR(w.motor->NormalizedVelocity, c.normalized, 0.01f);
    EXPECT_NEAR(w.controller->Speed(), c.normalized, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Gaits, MotorSpeed,
                         ::testing::Values(SpeedCase{"Walk", true, false, true, 2.5f, 0.5f},
                                           SpeedCase{"RunWithoutStaminaWalks", true, true, true, 2.5f, 0.5f},
                                           SpeedCase{"RunWithCanRunClearWalks", false, true, false, 2.5f,
                                                     0.5f},
                                           SpeedCase{"Run", false, true, true, 5.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ForceCase {
    const char* name;
    float input;
    float gain;  // expected: 6 braking, 10 walking
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }

class MotorGroundForce : public ::testing::TestWithParam<ForceCase> {};

// From 2.5 the force (t - v) x gain changes the speed by exactly that over one 0.02 s step (mass 1).
TEST_P(MotorGroundForce, PullsTheSpeedTowardsTheTargetWithTheGaitGain) {
    const ForceCase& c = GetParam();
    RiderWorld w;
    w.FlatGround();
    w.BuildRider();
    w.Settle();
    w.driver->move = {1, 0};
    w.Seconds(2);
    w.driver->move = {c.input, 0};
    w.Steps(2);  // the motor takes the new input from the next frame's InputLoop
    const float target = 2.5f * c.input;
    for (int i = 0; i < 10; ++i) {
        const float v = w.rb->velocity().x;
        w.Steps(1);
        ASSERT_NEAR(w.rb->velocity().x, v + (target - v) * c.gain * RiderWorld::kStep, 1e-3f) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, MotorGroundForce,
                         ::testing::Values(ForceCase{"NoInputBrakes", 0, 6},
                                           ForceCase{"TinyForwardInputBrakes", 0.003f, 6},
                                           ForceCase{"TinyBackwardInputBrakes", -0.003f, 6},
                                           ForceCase{"SmallInputWalks", 0.2f, 10},
                                           ForceCase{"BackwardInputWalks", -1, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnimalMotor, BrakesToAStandstill) {
    RiderWorld w;
    w.FlatGround();
    w.BuildRider();
    w.Settle();
    w.driver->move = {1, 0};
    w.Seconds(2);
    w.driver->move = {};
    w.Seconds(3);
    EXPECT_NEAR(w.rb->velocity().x, 0, 0.01f);
    EXPECT_NEAR(w.motor->NormalizedVelocity, 0, 0.01f);
}

TEST(AnimalMotor, NoHorizontalForceInTheAir) {
    RiderWorld w;
    w.FlatGround();
    w.BuildRider({0, 30});
    w.Steps(2);
    w.rb->SetVelocity({1.5f, 0});
    w.driver->move = {1, 0};
    for (int i = 0; i < 40; ++i) {
        w.Steps(1);
        ASSERT_FALSE(w.motor->IsGrounded);
        ASSERT_FLOAT_EQ(w.rb->velocity().x, 1.5f) << "step " << i;
    }
}

// ---- jumping ----

// Records, per physics step after the motor ran, what gravity the motor chose and from what.
struct GravitySample {
    bool groundedBefore;  // the ground check the motor's gravity shaping used
    bool jumped;
    float vy;
    float scale;
};

TEST(AnimalMotor, GravityScaleIsOneOnTheGroundTwoWhileRisingFastSevenOtherwise) {
    RiderWorld w;
    w.FlatGround();
    w.BuildRider();
    std::vector<GravitySample> samples;
    w.probe->onStep = [&] {
        samples.push_back({StateFlag(*w.motor, "wasGrounded"), StateFlag(*w.motor, "justJumped"),
                           w.rb->velocity().y, w.rb->gravityScale()});
    };
    w.Settle();
    w.controller->Jump();
    w.Seconds(1.5f);
    bool sawRise = false, sawFall = false;
    for (const GravitySample& s : samples) {
        if (s.jumped) continue;  // the jump itself resets the scale to 1 after shaping it
        if (s.groundedBefore) {
            EXPECT_EQ(s.scale, 1);
        } else if (s.vy > 0.5f) {
            EXPECT_EQ(s.scale, 2) << "vy " << s.vy;
            sawRise = true;
        } else {
            EXPECT_EQ(s.scale, 7) << "vy " << s.vy;
            sawFall = true;
        }
    }
    EXPECT_TRUE(sawRise);
    EXPECT_TRUE(sawFall);
    EXPECT_TRUE(w.motor->IsGrounded);
}

TEST(AnimalMotor, FirstJumpWaitsOneCooldownFromTheStart) {
    RiderWorld w;
    w.FlatGround();
    w.BuildRider();
    float jumpedAt = -1;
    Subscription s = w.motor->OnJump.Subscribe([&] { jumpedAt = Time::time(); });
    w.Steps(1);            // the controller initialises the rider before its first frame
    w.controller->Jump();  // pending until the cool-down has run
    ASSERT_TRUE(w.StepUntil([&] { return jumpedAt >= 0; }, 100));
    EXPECT_GE(jumpedAt, w.data.motorData.JumpCooldown);
    EXPECT_LE(jumpedAt, w.data.motorData.JumpCooldown + 3 * RiderWorld::kStep);
    EXPECT_FALSE(w.motor->InputJump);
    EXPECT_GT(w.rb->velocity().y, 4);  // impulse 5 on a mass of 1, one step of gravity later
}

TEST(AnimalMotor, JumpsAgainOnlyAfterTheCooldown) {
    RiderWorld w;
    w.FlatGround();
    w.BuildRider();
    std::vector<float> jumps;
    Subscription s = w.motor->OnJump.Subscribe([&] { jumps.push_back(Time::time()); });
    w.driver->onUpdate = [&] { w.motor->InputJump = true; };  // jump held down
    w.Seconds(4);
    ASSERT_GE(jumps.size(), 3u);
    for (std::size_t i = 1; i < jumps.size(); ++i)
        EXPECT_GE(jumps[i] - jumps[i - 1], w.data.motorData.JumpCooldown - 1e-4f);
}

TEST(AnimalMotor, JumpAskedInTheAirIsMadeOnLanding) {
    RiderWorld w;
    w.FlatGround();
    w.BuildRider({0, 20});
    std::vector<std::string> events;
    Subscription j = w.motor->OnJump.Subscribe([&] { events.push_back("OnJump"); });
    Subscription g = w.motor->OnGround.Subscribe([&] { events.push_back("OnGround"); });
    w.Seconds(0.1f);
    ASSERT_FALSE(w.motor->IsGrounded);
    w.Seconds(0.5f);  // the cool-down runs out in the air
    ASSERT_FALSE(w.motor->IsGrounded);
    w.controller->Jump();
    ASSERT_TRUE(w.StepUntil([&] { return !events.empty(); }));
    // The landing is announced, then the waiting jump goes off on the first grounded step.
    ASSERT_TRUE(w.StepUntil([&] { return events.size() == 2; }, 5));
    EXPECT_EQ(events, (std::vector<std::string>{"OnGround", "OnJump"}));
    EXPECT_FALSE(w.motor->InputJump);
    EXPECT_GT(w.rb->velocity().y, 3);
}

TEST(AnimalMotor, OnJumpIsAnnouncedInTheFrameUpdateAfterTheJumpStep) {
    RiderWorld w;
    w.FlatGround();
    w.BuildRider();
    std::vector<std::string> journal;
    w.probe->onStep = [&] {
        if (StateFlag(*w.motor, "justJumped")) journal.push_back("step: jumped");
    };
    w.driver->onUpdate = [&] { journal.push_back("update"); };
    Subscription s = w.motor->OnJump.Subscribe([&] { journal.push_back("OnJump"); });
    w.Settle();
    journal.clear();
    w.controller->Jump();
    w.Steps(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"step: jumped", "update", "OnJump", "update", "update"}));
}

// A frame long enough for the whole hop: the landing comes while the jump is still waiting to be
// announced, so it is no landing of its own.
TEST(AnimalMotor, NoOnGroundForALandingWhileAJumpWaitsToBeAnnounced) {
    RiderWorld w;
    w.data.motorData.JumpSpeed = 2;
    w.FlatGround();
    w.BuildRider();
    std::vector<std::string> events;
    Subscription j = w.motor->OnJump.Subscribe([&] { events.push_back("OnJump"); });
    Subscription g = w.motor->OnGround.Subscribe([&] { events.push_back("OnGround"); });
    bool leftGround = false;
    w.probe->onStep = [&] { leftGround = leftGround || !w.motor->IsGrounded; };
    w.Settle();
    w.controller->Jump();
    w.Frames(1, Time::kMaxFrameDelta);  // 16 physics steps, one frame update
    ASSERT_TRUE(leftGround);
    ASSERT_TRUE(w.motor->IsGrounded);
    w.Seconds(1);
    EXPECT_EQ(events, (std::vector<std::string>{"OnJump"}));
}

// ---- dashing ----

struct DashCase {
    const char* name;
    bool facingRight;
    float vx;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const DashCase& c, std::ostream* os) { *os << c.name; }

class MotorDash : public ::testing::TestWithParam<DashCase> {};

TEST_P(MotorDash, PushesTheWayTheRiderFaces) {
    const DashCase& c = GetParam();
    RiderWorld w;
    w.data.motorData.CanDash = true;
    w.FlatGround();
    w.BuildRider();
    w.Settle();
    w.Face(c.facingRight);
    w.motor->DashInput();
    w.Steps(1);
    EXPECT_FALSE(w.motor->InputDash);
    EXPECT_FALSE(w.body->enabled());
    EXPECT_NEAR(w.rb->velocity().x, c.vx, 1e-3f);
    EXPECT_GT(w.rb->velocity().y, 4);  // the fixed upward kick of 5
    w.Steps(2);
    EXPECT_GT(w.motor->NormalizedVelocity, 1);  // faster than running
}

INSTANTIATE_TEST_SUITE_P(Facing, MotorDash,
                         ::testing::Values(DashCase{"Right", true, 20}, DashCase{"Left", false, -20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnimalMotor, DashKeepsTheBodyColliderOffForTheCooldown) {
    RiderWorld w;
    w.data.motorData.CanDash = true;
    w.FlatGround();
    w.BuildRider();
    w.Settle();
    w.motor->DashInput();
    w.Steps(1);
    const float started = Time::time();
    ASSERT_FALSE(w.body->enabled());
    ASSERT_TRUE(w.StepUntil([&] { return w.body->enabled(); }, 200));
    EXPECT_GE(Time::time() - started, w.data.motorData.DashCooldown - 1e-4f);
    EXPECT_LE(Time::time() - started, w.data.motorData.DashCooldown + 2 * RiderWorld::kStep);
    EXPECT_TRUE(w.feet->enabled());  // the feet carried the rider over the ground meanwhile
    EXPECT_GT(w.FeetY(), -0.1f);
}

TEST(AnimalMotor, WithoutCanDashNoDashHappensAndTheRequestStays) {
    RiderWorld w;
    w.FlatGround();
    w.BuildRider();
    w.Settle();
    w.motor->DashInput();
    for (int i = 0; i < 100; ++i) {
        w.Steps(1);
        ASSERT_TRUE(w.motor->InputDash);
        ASSERT_TRUE(w.body->enabled());
        ASSERT_NEAR(w.rb->velocity().x, 0, 1e-3f);
    }
}

TEST(AnimalMotor, WithoutAirDashADashAskedInTheAirStartsOnTheFirstGroundedStep) {
    RiderWorld w;
    w.data.motorData.CanDash = true;
    w.data.motorData.AllowAirDash = false;
    w.FlatGround();
    w.BuildRider({0, 3});
    w.Steps(2);
    w.motor->DashInput();
    bool groundedBefore = false;  // the previous step's ground check, which the dash test reads
    bool dashedOnFirstGroundedStep = false, dashedInAir = false;
    w.probe->onStep = [&] {
        const bool dashing = !w.body->enabled();
        if (dashing && !groundedBefore) dashedInAir = true;
        if (dashing && groundedBefore) dashedOnFirstGroundedStep = true;
        groundedBefore = w.motor->IsGrounded;
    };
    ASSERT_TRUE(w.StepUntil([&] { return !w.body->enabled(); }));
    EXPECT_FALSE(dashedInAir);
    EXPECT_TRUE(dashedOnFirstGroundedStep);
    EXPECT_FALSE(w.motor->InputDash);
}

TEST(AnimalMotor, AirDashStartsAtOnceWhenAllowed) {
    RiderWorld w;
    w.data.motorData.CanDash = true;
    w.FlatGround();
    w.BuildRider({0, 3});
    w.Steps(2);
    w.motor->DashInput();
    w.Steps(1);
    EXPECT_FALSE(w.motor->IsGrounded);
    EXPECT_FALSE(w.body->enabled());
    EXPECT_NEAR(w.rb->velocity().x, 20, 1e-3f);
}

// ---- stuck test ----

struct StandCase {
    const char* name;
    const char* tag;
    bool grounded;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const StandCase& c, std::ostream* os) { *os << c.name; }

class MotorStandingOnAProp : public ::testing::TestWithParam<StandCase> {};

// The prop stands 2 units over the ground layer, out of the ground check's reach.
TEST_P(MotorStandingOnAProp, CountsAsGroundUnlessItIsPartOfTheRider) {
    const StandCase& c = GetParam();
    RiderWorld w;
    w.FlatGround();
    w.Box("Crate", 0, 2, {3, 2}, RiderWorld::kProps, c.tag);
    w.BuildRider({0, 2.3f});
    w.Settle();
    ASSERT_NEAR(w.FeetY(), 2 - RiderWorld::kBodyBottom, 0.05f);  // resting on the prop with its body
    EXPECT_EQ(w.motor->IsGrounded, c.grounded);
    EXPECT_EQ(StateFlag(*w.motor, "isStuck"), c.grounded);

    int jumps = 0;
    Subscription s = w.motor->OnJump.Subscribe([&] { ++jumps; });
    w.controller->Jump();
    w.Seconds(0.15f);
    EXPECT_EQ(jumps, c.grounded ? 1 : 0);
    if (c.grounded) {
        EXPECT_GT(w.FeetY(), 2.1f);
        EXPECT_FALSE(w.motor->IsGrounded);  // off the prop, the contact has ended
        EXPECT_FALSE(StateFlag(*w.motor, "isStuck"));
    } else {
        EXPECT_TRUE(w.motor->InputJump);
    }
}

INSTANTIATE_TEST_SUITE_P(Props, MotorStandingOnAProp,
                         ::testing::Values(StandCase{"Crate", "Untagged", true},
                                           StandCase{"RiderPart", "Player", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- initialisation and death ----

struct MissingCase {
    const char* name;
    int missing;  // 0 rb, 1 collider2d, 2 groundCheckPosition, 3 graphicsTransform
    const char* message;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MotorInit : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MotorInit, AMissingReferenceIsReportedAndLeavesTheMotorInactive) {
    const MissingCase& c = GetParam();
    RiderWorld w;
    w.FlatGround();
    w.BuildRider();
    // Later references missing too: only the first in check order is reported.
    if (c.missing <= 0) w.motor->rb = nullptr;
    if (c.missing <= 1) w.motor->collider2d = nullptr;
    if (c.missing <= 2) w.motor->groundCheckPosition = nullptr;
    w.motor->graphicsTransform = nullptr;

    LogCapture log;
    w.motor->Init(w.data.motorData);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(c.message) + " (Rider)"));
    EXPECT_FALSE(StateFlag(*w.motor, "isActive"));
    EXPECT_FALSE(w.motor->IsGrounded);
    w.motor->InputLoop({1, 0}, false);
    w.motor->PhysicsLoop();  // inert: no reference is touched
    EXPECT_EQ(w.motor->InputMove, Vec2{});
    w.motor->DisableMotor();
}

INSTANTIATE_TEST_SUITE_P(References, MotorInit,
                         ::testing::Values(MissingCase{"Rigidbody", 0, "Please assign Rigidbody2D component"},
                                           MissingCase{"Collider", 1, "Please assign Collider2D component"},
                                           MissingCase{"GroundCheck", 2,
                                                       "Please assign ground check position"},
                                           MissingCase{"Graphics", 3, "Please assign graphics transform"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnimalMotor, DisableMotorFreezesTheBody) {
    RiderWorld w;
    w.FlatGround();
    w.BuildRider();
    w.Settle();
    w.driver->move = {1, 0};
    w.Seconds(1);
    w.motor->DisableMotor();
    EXPECT_EQ(w.rb->velocity(), Vec2{});
    EXPECT_EQ(w.rb->angularVelocity(), 0);
    EXPECT_FALSE(w.body->enabled());
    EXPECT_EQ(w.rb->bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_FALSE(w.rb->simulated());
    EXPECT_EQ(w.motor->NormalizedVelocity, 0);
}

}  // namespace
