// The shipped Level1 with the shipped rider: it stands on the ground, walks, and clears the level's
// obstacles with jumps, driven the way the input mapping drives it.
#include "RiderWorld.h"
#include "platform/Log.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/physics/PhysicsWorld2D.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class Level1Ride : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library.Open(std::filesystem::path(SUNDOWN_SOURCE_DIR) / "content"))
            << library.problems().Summary();
        engine.Module<SceneManager>().SetContent(&library);
        ASSERT_TRUE(engine.Module<SceneManager>().LoadSceneNow("Level1"));
        rider = engine.ActiveScene().Find("Rider");
        ASSERT_NE(rider, nullptr);
        controller = rider->GetComponent<AnimalController>();
        motor = rider->GetComponent<AnimalMotor>();
        rb = rider->GetComponent<Rigidbody2D>();
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(motor, nullptr);
        ASSERT_NE(rb, nullptr);
        driver = rider->AddComponent<RiderDriver>();
        driver->controller = controller;
        // The level's own input mapping would write its idle input over the driver's.
        if (SceneObject* mapping = engine.ActiveScene().Find("RiderInput")) mapping->SetActive(false);
    }

    void Seconds(float s) {
        for (int i = 0, n = static_cast<int>(s * 60); i < n; ++i) engine.Frame(1.0f / 60.0f);
    }
    float X() const { return rider->transform().position().x; }

    ContentLibrary library;  // outlives the engine
    Engine engine;
    SceneObject* rider = nullptr;
    AnimalController* controller = nullptr;
    AnimalMotor* motor = nullptr;
    Rigidbody2D* rb = nullptr;
    RiderDriver* driver = nullptr;
};

TEST_F(Level1Ride, TheRiderStandsOnTheGround) {
    LogCapture log;
    Seconds(2);
    EXPECT_TRUE(motor->IsGrounded);
    EXPECT_LT(rb->velocity().Length(), 0.05f);
    EXPECT_NEAR(rider->transform().position().y, -2, 0.05f);  // feet on the start's ground
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// Walking right and jumping as a player would, just before a gap opens under the next stride or
// something blocks the way at chest height: the level's gap, mesa and crate let a walking rider
// through to the finish line.
TEST_F(Level1Ride, AWalkingRiderJumpsItsWayToTheFinish) {
    PhysicsWorld2D& physics = PhysicsWorld2D::Of(engine.ActiveScene());
    const LayerMask ground = LayerMask::Of(8);
    const LayerMask solid{LayerMask::Of(0).value | ground.value};
    driver->move = {1, 0};
    driver->onUpdate = [&] {
        const Vec2 feet = rider->transform().position().xy();
        const bool gapAhead = !physics.Raycast(feet + Vec2{0.3f, 0.5f}, {0, -1}, 1.5f, ground);
        const bool blocked = static_cast<bool>(physics.Raycast(feet + Vec2{0, 0.9f}, {1, 0}, 1.6f, solid));
        if (motor->IsGrounded && (gapAhead || blocked)) controller->Jump();
    };
    const SceneObject* finish = engine.ActiveScene().Find("FinishLine");
    ASSERT_NE(finish, nullptr);
    const float goal = finish->transform().position().x;
    for (int second = 0; second < 60 && X() < goal; ++second) {
        Seconds(1);
        ASSERT_GT(rider->transform().position().y, -4) << "fell at x " << X();
    }
    EXPECT_GE(X(), goal);
}

}  // namespace
