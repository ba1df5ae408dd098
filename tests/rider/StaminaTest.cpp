#include "EngineFixture.h"
#include "rider/AnimalData.h"
#include "rider/AnimalStamina.h"

#include <gtest/gtest.h>

namespace {

// Runs the stamina loop once per frame, as the controller does.
class StaminaDriver : public Component {
    SUNDOWN_COMPONENT(StaminaDriver)
public:
    AnimalStamina* stamina = nullptr;
    bool running = false;
    void Update() override { stamina->StaminaLoop(running); }
};

class Stamina : public ::testing::Test, public EngineFixture {
protected:
    AnimalStaminaData data;
    AnimalStamina* stamina = nullptr;
    StaminaDriver* driver = nullptr;
    void SetUp() override {
        SceneObject* rider = scene.CreateObject("Rider");
        stamina = rider->AddComponent<AnimalStamina>();
        driver = rider->AddComponent<StaminaDriver>();
        driver->stamina = stamina;
    }
    // Whole seconds of frames at 1/60 s.
    void Seconds(int s) { Frames(60 * s); }
};

TEST_F(Stamina, InitFillsStaminaAndLoopsBeforeInitDoNothing) {
    Seconds(1);
    EXPECT_EQ(stamina->Stamina(), 0.0f);
    stamina->Dash();
    stamina->Init(data);
    EXPECT_EQ(stamina->Stamina(), 1.0f);
}

// Depletion applies on every frame while running uses stamina, running or not.
TEST_F(Stamina, RatesPerSecondWithAndWithoutRunUsesStamina) {
    struct Case {
        bool runUsesStamina;
        bool running;
        float perSecond;
    };
    const Case cases[] = {
        {true, false, 0.1f},   // fill 0.3 - depletion 0.2
        {true, true, -0.2f},   // depletion only
        {false, false, 0.3f},  // fill only
        {false, true, 0.3f},   // running costs nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "runUsesStamina " << c.runUsesStamina << " running " << c.running);
        data.runUsesStamina = c.runUsesStamina;
        stamina->Init(data);
        stamina->SetStamina(0.5f);
        driver->running = c.running;
        Seconds(1);
        EXPECT_NEAR(stamina->Stamina(), 0.5f + c.perSecond, 1e-4f);
    }
}

TEST_F(Stamina, StaysWithinZeroAndOne) {
    data.runUsesStamina = true;
    stamina->Init(data);
    driver->running = true;
    Seconds(6);  // 1 - 6 x 0.2 would be below 0
    EXPECT_EQ(stamina->Stamina(), 0.0f);
    data.runUsesStamina = false;
    Seconds(4);  // 4 x 0.3 would pass 1
    EXPECT_EQ(stamina->Stamina(), 1.0f);
}

TEST_F(Stamina, DashAndPickups) {
    struct Case {
        float from;
        bool dash;  // else AddStamina(amount)
        int amount;
        float expected;
    };
    const Case cases[] = {
        {0.3f, true, 0, 0.0f},                            // 0.3 - 0.5 is below 0
        {0.5f, true, 0, 0.0f},                            // exactly 0
        {1.0f, true, 0, 0.5f},   {0.0f, false, 1, 1.0f},  // any pickup of 1 or more fills stamina
        {0.95f, false, 3, 1.0f}, {0.4f, false, 0, 0.4f},
        {0.4f, false, -2, 0.0f},  // a negative pickup cannot leave the 0..1 range
    };
    stamina->Init(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << (c.dash ? " dash" : " add ") << c.amount);
        stamina->SetStamina(c.from);
        if (c.dash) stamina->Dash();
        else stamina->AddStamina(c.amount);
        EXPECT_FLOAT_EQ(stamina->Stamina(), c.expected);
    }
}

}  // namespace
