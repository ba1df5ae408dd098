// The shipped Level1 with the shipped rider and its input mapping: the rider stands on the ground,
// and a walking rider that jumps where a player would gets over the level's obstacles.
#include "Recorder.h"
#include "combat/Dummy.h"
#include "flow/CowboyWinLosePanel.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "rider/AnimalController.h"
#include "rider/AnimalMotor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

class Level1Ride : public ::testing::Test {
protected:
    void SetUp() override {
        input = &engine.Module<Input>();  // first, as the game has it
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
    }

    void Seconds(float s) {
        for (int i = 0, n = static_cast<int>(s * 60); i < n; ++i) engine.Frame(1.0f / 60.0f);
    }
    Vec2 Feet() const { return rider->transform().position().xy(); }

    ContentLibrary library;  // outlives the engine
    Engine engine;
    Input* input = nullptr;
    SceneObject* rider = nullptr;
    AnimalController* controller = nullptr;
    AnimalMotor* motor = nullptr;
    Rigidbody2D* rb = nullptr;
};

TEST_F(Level1Ride, TheRiderStandsOnTheGround) {
    LogCapture log;
    Seconds(2);
    EXPECT_TRUE(motor->IsGrounded);
    EXPECT_LT(rb->velocity().Length(), 0.05f);
    EXPECT_NEAR(Feet().y, -2, 0.05f);  // hooves on the start's ground
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Full right input, a jump from the ground whenever a gap opens under the next stride or
// something solid blocks the way at chest height, the sword at the barricade's dummy, whose end
// opens the way, and before the last barricade an arrow's worth of damage to the target behind it
// (the play-through in tests/e2e shoots it with the bow).
TEST_F(Level1Ride, AWalkingRiderJumpsAndFightsItsWayToTheFinish) {
    PhysicsWorld2D& physics = PhysicsWorld2D::Of(engine.ActiveScene());
    const LayerMask ground = LayerMask::Of(8);
    const LayerMask solid{LayerMask::Of(0).value | ground.value};
    ASSERT_TRUE(input->SetAxisOverride("Horizontal", 1));
    const SceneObject* gate = engine.ActiveScene().Find("Barricade/Block");
    const SceneObject* gateDummy = engine.ActiveScene().Find("GateDummy");
    const SceneObject* lastGate = engine.ActiveScene().Find("LastBarricade/Block");
    SceneObject* postTarget = engine.ActiveScene().Find("PostTarget");
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(gateDummy, nullptr);
    ASSERT_NE(lastGate, nullptr);
    ASSERT_NE(postTarget, nullptr);
    rider->AddComponent<EachFrame>()->call = [&] {
        const Vec2 feet = Feet();
        const bool gapAhead = !physics.Raycast(feet + Vec2{0.3f, 0.5f}, {0, -1}, 1.5f, ground);
        const bool blocked = static_cast<bool>(physics.Raycast(feet + Vec2{0, 0.9f}, {1, 0}, 1.6f, solid));
        if (motor->IsGrounded && (gapAhead || blocked)) controller->Jump();
        if (gate->activeSelf() && std::abs(gateDummy->transform().position().x - feet.x) < 1.4f)
            controller->MeleeAttack();
        if (lastGate->activeSelf() && lastGate->transform().position().x - feet.x < 3)
            postTarget->GetComponent<Dummy>()->TakeDamage(7.5f, nullptr);
    };
    const SceneObject* finish = engine.ActiveScene().Find("FinishLine");
    ASSERT_NE(finish, nullptr);
    const float goal = finish->transform().position().x;
    // The finish line ends the level: the result panel shows and the game pauses.
    const auto* panel = engine.ActiveScene().Find("LevelFlow")->GetComponent<CowboyWinLosePanel>();
    ASSERT_NE(panel, nullptr);
    for (int second = 0; second < 60 && !panel->PanelAlreadyShown(); ++second) {
        Seconds(1);
        ASSERT_GT(Feet().y, -4) << "fell at x " << Feet().x;
    }
    EXPECT_TRUE(panel->PanelAlreadyShown());
    EXPECT_GE(Feet().x, goal - 2);
    EXPECT_FALSE(gate->activeSelf());
    EXPECT_FALSE(lastGate->activeSelf());
}

}  // namespace
