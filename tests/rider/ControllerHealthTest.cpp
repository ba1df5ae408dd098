#include "FieldDump.h"
#include "RiderWorld.h"
#include "platform/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "rider/AnimalHealth.h"
#include "rider/AnimalStamina.h"
#include "rider/Damageable.h"
#include "rider/RagDoll.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kDamage = 11;

// The rider of the rider tests with its health and stamina modules wired into the controller, a
// cowboy and a horse ragdoll of one posed piece each, and a listener on OnHealthChange.
class HealthRider : public RiderWorld {
public:
    AnimalHealth* health = nullptr;
    AnimalStamina* stamina = nullptr;
    std::vector<SceneObject*> pieces;
    std::vector<float> healthChanges;
    Subscription listener =
        AnimalController::OnHealthChange.Subscribe([this](float h) { healthChanges.push_back(h); });

    HealthRider() {
        data.healthData.health = 10;
        data.healthData.cooldownTime = 1;
        data.healthData.DamageLayers = LayerMask::Of(kDamage);
    }

    void Build(bool withHealth = true, bool withStamina = true, bool withMotor = true) {
        FlatGround();
        BuildRider({0, 0}, withMotor);
        if (withHealth) {
            health = rider->AddComponent<AnimalHealth>();
            controller->animalHealth = health;
            float x = 0;
            for (const char* name : {"Cowboy", "Horse"}) {
                SceneObject* set = scene.CreateObject(name + std::string("Ragdoll"), &rider->transform());
                auto* ragDoll = set->AddComponent<RagDoll>();
                ragDoll->ragDollLayer = kProps;
                SceneObject* piece = scene.CreateObject(name + std::string("Piece"), &set->transform());
                piece->transform().SetLocalPosition({x, 2, 0});
                x += 2;
                auto* pieceBody = piece->AddComponent<Rigidbody2D>();
                pieceBody->SetKinematic(true);
                pieceBody->SetSimulated(false);
                piece->AddComponent<BoxCollider2D>()->SetEnabled(false);
                ragDoll->bones.push_back(&piece->transform());
                health->ragDolls.push_back(ragDoll);
                pieces.push_back(piece);
            }
        }
        if (withStamina) {
            stamina = rider->AddComponent<AnimalStamina>();
            controller->animalStamina = stamina;
        }
    }
    std::string Dump(const std::string& field) { return FieldDump::Read(*controller, field); }
};

TEST(ControllerHealth, InitStartsHealthAndStaminaFull) {
    HealthRider w;
    w.Build();
    LogCapture log;
    w.Steps(1);
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Please add Animal Health component (Rider)"));
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Please add Animal Stamina component (Rider)"));
    EXPECT_EQ(w.health->CurrentHealth(), 10);
    EXPECT_TRUE(w.health->CanDamage());
    EXPECT_EQ(w.controller->AnimalStamina(), 1.0f);
}

struct GateCase {
    const char* name;
    bool withStamina;
    bool runUsesStamina;
    float stamina;
    bool canDash;
    bool canRun;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class StaminaGate : public ::testing::TestWithParam<GateCase> {};

// Both comparisons are strict: at exactly 0.9 the dash is refused (and costs nothing) and, when
// running uses stamina, so is running.
TEST_P(StaminaGate, DashAndRunNeedMoreThanNinetyPercent) {
    const GateCase& c = GetParam();
    HealthRider w;
    w.data.staminaData.runUsesStamina = c.runUsesStamina;
    w.data.staminaData.FillRate = 0;  // stamina holds still, so the gate sees exactly the value set
    w.data.staminaData.DepletionRate = 0;
    w.Build(true, c.withStamina);
    w.Settle();
    if (w.stamina) w.stamina->SetStamina(c.stamina);
    w.driver->move = {1, 0};
    w.driver->run = true;
    w.Steps(2);  // one frame computes the gate, the next hands the run input to the motor
    EXPECT_EQ(w.Dump("canDash"), c.canDash ? "true" : "false");
    EXPECT_EQ(w.Dump("canRun"), c.canRun ? "true" : "false");
    EXPECT_EQ(w.motor->InputMoveModifier, c.canRun);

    w.controller->Dash();
    EXPECT_EQ(w.motor->InputDash, c.canDash);
    if (w.stamina) {
        EXPECT_FLOAT_EQ(w.stamina->Stamina(), c.canDash ? c.stamina - 0.5f : c.stamina);
    }
}

INSTANTIATE_TEST_SUITE_P(Controller, StaminaGate,
                         ::testing::Values(GateCase{"NoStamina", false, false, 0, false, false},
                                           GateCase{"ExactlyNinety", true, true, 0.9f, false, false},
                                           GateCase{"AboveNinety", true, true, 0.91f, true, true},
                                           GateCase{"RunFreeExactlyNinety", true, false, 0.9f, false, true},
                                           GateCase{"RunFreeEmpty", true, false, 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ControllerHealth, TheDashCostNeverLeavesStaminaBelowZero) {
    HealthRider w;
    w.data.staminaData.DashDepletionRate = 1.5f;
    w.Build();
    w.Settle();
    w.controller->Dash();
    EXPECT_EQ(w.stamina->Stamina(), 0.0f);
}

TEST(ControllerHealth, HitsAndHealingReportTheHealthFraction) {
    HealthRider w;
    w.Build();
    w.Settle();
    LogCapture log;
    w.health->TakeDamage(4, nullptr);
    w.health->AddHealth(3);
    EXPECT_EQ(w.healthChanges, (std::vector<float>{0.6f, 0.9f}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Health 6 (Rider)"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Health 9 (Rider)"));
}

TEST(ControllerHealth, DeathStopsTheRiderAndHandsItToTheRagdolls) {
    HealthRider w;
    w.Build();
    w.Settle();
    w.driver->move = {1, 0};
    w.Seconds(0.5f);
    w.health->TakeDamage(3, nullptr);
    w.Seconds(1.1f);

    LogCapture log;
    w.health->TakeDamage(20, nullptr);
    // The lethal value is never reported as a fraction; death reports 0, once.
    EXPECT_EQ(w.healthChanges, (std::vector<float>{0.7f, 0.0f}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Dead (Rider)"));
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Health 0 (Rider)"));
    EXPECT_EQ(w.Dump("isInitialized"), "false");
    EXPECT_TRUE(w.rb->isKinematic());
    EXPECT_FALSE(w.rb->simulated());
    EXPECT_EQ(w.rb->velocity(), Vec2{});
    EXPECT_FALSE(w.body->enabled());
    std::vector<float> posedY;
    for (SceneObject* piece : w.pieces) {
        auto* pieceBody = piece->GetComponent<Rigidbody2D>();
        EXPECT_TRUE(pieceBody->simulated()) << piece->name;
        EXPECT_FALSE(pieceBody->isKinematic()) << piece->name;
        EXPECT_TRUE(piece->GetComponent<BoxCollider2D>()->enabled()) << piece->name;
        posedY.push_back(piece->transform().position().y);
    }

    // The loops and the gated commands stop.
    const Vec3 at = w.rider->transform().position();
    w.stamina->SetStamina(0.5f);
    w.controller->Jump();
    w.controller->Dash();
    w.Seconds(1);
    EXPECT_EQ(w.stamina->Stamina(), 0.5f);
    EXPECT_FALSE(w.motor->InputJump);
    EXPECT_FALSE(w.motor->InputDash);
    EXPECT_EQ(w.rider->transform().position(), at);
    for (std::size_t i = 0; i < w.pieces.size(); ++i)
        EXPECT_LT(w.pieces[i]->transform().position().y, posedY[i] - 0.5f) << w.pieces[i]->name;

    // Listeners still react: a later hit on the dead rider dies again; a revival reports full
    // health without restarting the rider.
    w.Seconds(0.2f);
    w.health->TakeDamage(1, nullptr);
    w.health->Revive();
    EXPECT_EQ(w.healthChanges, (std::vector<float>{0.7f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(w.Dump("isInitialized"), "false");
}

// A rider with health but no motor: health is initialised without a body, so hazards and weapons
// still hurt and kill it; impacts are not measured; death skips the motor.
TEST(ControllerHealth, RiderWithoutAMotorStillTakesDamageAndDies) {
    HealthRider w;
    w.data.healthData.impactDamage = true;
    w.data.healthData.impactDamageThreshold = 0.5f;
    LogCapture log;
    w.Build(true, true, false);
    w.Settle();
    EXPECT_EQ(w.health->CurrentHealth(), 10);

    SceneObject* rock = w.scene.CreateObject("Rock");
    rock->transform().SetPosition({-3, 0.6f, 0});
    auto* rockBody = rock->AddComponent<Rigidbody2D>();
    rockBody->SetGravityScale(0);
    rockBody->SetMass(10);
    rockBody->SetVelocity({6, 0});
    rock->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
    w.Seconds(1);
    EXPECT_LT(rockBody->velocity().x, 5.5f);  // it did hit the rider
    EXPECT_TRUE(w.healthChanges.empty());

    SceneObject* cactus = w.Box("Cactus", w.rider->transform().position().x, 1, {0.5f, 1}, kDamage);
    cactus->GetComponent<BoxCollider2D>()->SetTrigger(true);
    cactus->AddComponent<Damageable>()->damageAmount = 4;
    w.rb->WakeUp();
    w.Seconds(0.2f);
    EXPECT_EQ(w.healthChanges, (std::vector<float>{0.6f}));

    w.Seconds(1);
    w.health->TakeDamage(6, nullptr);
    EXPECT_EQ(w.healthChanges, (std::vector<float>{0.6f, 0.0f}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Dead (Rider)"));
    for (SceneObject* piece : w.pieces) EXPECT_TRUE(piece->GetComponent<Rigidbody2D>()->simulated());
    std::size_t motorErrors = 0;  // once at Init: the loops of an uninitialised rider never run
    for (const LogLine& line : log.Lines())
        motorErrors += line.message == "Please add Animal Motor component (Rider)";
    EXPECT_EQ(motorErrors, 1u);
}

// A zero full health is a content error; the HUD gets 0, never a division by zero.
TEST(ControllerHealth, ZeroFullHealthIsReportedAndNormalisesToZero) {
    HealthRider w;
    w.data.healthData.health = 0;
    w.Build();
    LogCapture log;
    w.Steps(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Animal Data needs a positive full health (Rider)"));
    w.health->AddHealth(5);
    EXPECT_EQ(w.healthChanges, (std::vector<float>{0.0f}));
}

}  // namespace
