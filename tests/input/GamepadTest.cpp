// A game controller riding the rider: SDL's virtual joystick, opened through SDL's game controller
// API, its events pumped from SDL's queue into the real input service at the start of every frame
// (as the window does), read by the rider's input mapping; in the shipped Level1 it shoots the bow
// and swings the sword.
#include "combat/AnimalRangeAttack.h"
#include "combat/Weapon.h"
#include "input/OnScreenControls.h"
#include "input/RiderWithInput.h"
#include "platform/Input.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/physics/Rigidbody2D.h"
#include "rider/AnimalController.h"
#include "rider/AnimalMotor.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

// SDL's own queue into the service, as the window's event pump hands it over.
class SdlQueue : public Input::Source {
public:
    void Pump(Input& input) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) input.HandleSdlEvent(e);
    }
};

// A pad with the standard buttons and axes, plugged in for the object's lifetime (or until Unplug).
class VirtualPad {
public:
    VirtualPad() { Plug(); }
    ~VirtualPad() { Unplug(); }
    void Plug() {
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    }
    void Unplug() {
        if (!joystick_) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? SDL_PRESSED : SDL_RELEASED);
    }
    // -1..1; y up, as the game reads it (SDL's axes grow downwards).
    void Stick(SDL_GameControllerAxis x, float vx, float vy) {
        SDL_JoystickSetVirtualAxis(joystick_, x, Raw(vx));
        SDL_JoystickSetVirtualAxis(joystick_, x + 1, Raw(-vy));
    }
    void Trigger(SDL_GameControllerAxis t, float v) { SDL_JoystickSetVirtualAxis(joystick_, t, Raw(v)); }

private:
    static Sint16 Raw(float v) {
        return static_cast<Sint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
    }
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

struct PadWorld : RiderWithInput {
    PadWorld() {
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");  // only the virtual pad, whatever the machine has
        EXPECT_TRUE(Input::EnableGamepads());
        input.AddSource(std::make_unique<SdlQueue>());
        Settle();
    }
};

TEST(Gamepad, ThePluggedInPadIsOpenedAndTheStickAndDpadRideLikeTheKeys) {
    struct Case {
        const char* name;
        std::function<void(VirtualPad&)> push;
        float speed;  // after two seconds
    };
    const Case cases[] = {
        {"left stick full right", [](VirtualPad& p) { p.Stick(SDL_CONTROLLER_AXIS_LEFTX, 1, 0); }, 2.5f},
        {"d-pad right", [](VirtualPad& p) { p.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true); }, 2.5f},
        {"left stick full left", [](VirtualPad& p) { p.Stick(SDL_CONTROLLER_AXIS_LEFTX, -1, 0); }, -2.5f},
        {"left stick in its dead zone", [](VirtualPad& p) { p.Stick(SDL_CONTROLLER_AXIS_LEFTX, 0.1f, 0); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PadWorld w;
        VirtualPad pad;
        w.Steps(2);
        ASSERT_EQ(w.input.gamepadCount(), 1);
        c.push(pad);
        w.Steps(5);
        EXPECT_TRUE(w.input.gamepadInUse() || c.speed == 0);
        w.Seconds(2);
        EXPECT_NEAR(w.rb->velocity().x, c.speed, 0.25f);
    }
}

TEST(Gamepad, AJumpsAndUnpluggingMidPushStopsTheRide) {
    PadWorld w;
    VirtualPad pad;
    w.Steps(2);
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(w.StepUntil([&] { return !w.motor->IsGrounded; }, 20)) << "A jumps";
    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_TRUE(w.StepUntil([&] { return w.motor->IsGrounded; }, 200));

    pad.Stick(SDL_CONTROLLER_AXIS_LEFTX, 1, 0);
    w.Steps(2);
    EXPECT_FLOAT_EQ(w.controller->InputMove.x, 1);
    pad.Unplug();
    w.Steps(2);
    EXPECT_EQ(w.input.gamepadCount(), 0);
    EXPECT_FLOAT_EQ(w.controller->InputMove.x, 0) << "an unplugged stick steers no more";
    pad.Plug();
    w.Steps(2);
    ASSERT_EQ(w.input.gamepadCount(), 1) << "plugged in again while playing";
    pad.Stick(SDL_CONTROLLER_AXIS_LEFTX, -1, 0);
    w.Steps(2);
    EXPECT_FLOAT_EQ(w.controller->InputMove.x, -1);
}

TEST(Gamepad, TheRightStickAimsWhereItPointsAndLettingGoKeepsTheFullPull) {
    PadWorld w;
    VirtualPad pad;
    w.Steps(2);
    pad.Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0.1f, 0.1f);  // a brush of the stick draws nothing
    w.Steps(3);
    EXPECT_EQ(w.controller->shootForce, 0);
    pad.Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0.6f, 0.8f);  // full tilt, up and forward
    w.Steps(3);
    EXPECT_NEAR(w.controller->shootDirection.x, 0.6f, 1e-3f);
    EXPECT_NEAR(w.controller->shootDirection.y, 0.8f, 1e-3f);
    EXPECT_NEAR(w.controller->shootForce, w.mapping->gamepadFullPull, 1e-2f);
    // The stick springs back through a weaker tilt on its way to the centre: the aim holds.
    pad.Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0.3f, 0.4f);
    w.Steps(1);
    EXPECT_NEAR(w.controller->shootForce, w.mapping->gamepadFullPull, 1e-2f);
    pad.Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0, 0);
    w.Steps(1);
    EXPECT_EQ(w.controller->shootForce, 0) << "let go, the stick aims no more";
    // Held at a weaker tilt for longer, the pull follows it.
    pad.Stick(SDL_CONTROLLER_AXIS_RIGHTX, -0.6f, 0);
    w.Seconds(0.3f);
    EXPECT_NEAR(w.controller->shootDirection.x, -1, 1e-3f);
    const float partTilt = (0.6f - Input::kStickDeadZone) / (1 - Input::kStickDeadZone);
    EXPECT_NEAR(w.controller->shootForce, partTilt * w.mapping->gamepadFullPull, 1e-2f);
}

TEST(Gamepad, OnScreenButtonsStepAsideWhileThePadIsInUse) {
    PadWorld w;
    auto* group = w.scene.CreateObject("Controls")->AddComponent<OnScreenControls>();
    group->controls = {w.jumpButton, w.dashButton};
    VirtualPad pad;
    w.Steps(2);
    EXPECT_TRUE(w.jumpButton->activeSelf()) << "a pad merely plugged in hides nothing";
    pad.Button(SDL_CONTROLLER_BUTTON_B, true);
    w.Steps(2);
    EXPECT_FALSE(w.jumpButton->activeSelf());
    EXPECT_FALSE(w.dashButton->activeSelf());
    w.SendFrame("key down Right");
    w.Steps(1);
    EXPECT_TRUE(w.jumpButton->activeSelf()) << "a key brings them back";
    pad.Button(SDL_CONTROLLER_BUTTON_B, false);
    w.Steps(1);
    pad.Button(SDL_CONTROLLER_BUTTON_B, true);
    w.Steps(2);
    EXPECT_FALSE(w.jumpButton->activeSelf());
    pad.Unplug();
    w.Steps(2);
    EXPECT_TRUE(w.jumpButton->activeSelf()) << "without a pad they are back";
}

TEST(Gamepad, InLevel1TheRightStickShootsAnArrowWhereItPointsAndXAndTheTriggerSwing) {
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    ContentLibrary library;  // outlives the engine
    Engine engine;
    Input& input = engine.Module<Input>();
    ASSERT_TRUE(Input::EnableGamepads());
    input.AddSource(std::make_unique<SdlQueue>());
    ASSERT_TRUE(library.Open(std::filesystem::path(SUNDOWN_SOURCE_DIR) / "content"))
        << library.problems().Summary();
    engine.Module<SceneManager>().SetContent(&library);
    ASSERT_TRUE(engine.Module<SceneManager>().LoadSceneNow("Level1"));
    auto* controller = engine.ActiveScene().Find("Rider")->GetComponent<AnimalController>();
    ASSERT_NE(controller->rangeAttack, nullptr);
    std::vector<std::string> used;
    Subscription weapons =
        AnimalController::OnWeaponUsed.Subscribe([&](Weapon* w) { used.push_back(w ? w->weaponName : "?"); });
    const auto seconds = [&](float s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) engine.Frame(1.0f / 60);
    };
    VirtualPad pad;
    seconds(1);  // standing, the weapons ready

    pad.Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0.6f, 0.8f);
    seconds(0.5f);
    EXPECT_TRUE(controller->rangeAttack->IsDrawn());
    pad.Stick(SDL_CONTROLLER_AXIS_RIGHTX, 0, 0);
    engine.Frame(1.0f / 60);
    ASSERT_EQ(used, (std::vector<std::string>{"Bow"}));
    SceneObject* arrow = controller->rangeAttack->LastProjectile();
    ASSERT_NE(arrow, nullptr);
    const Vec2 v = arrow->GetComponent<Rigidbody2D>()->velocity();
    // The full pull gives the bow's full launch speed, up and forward along the stick.
    EXPECT_NEAR(v.Length(), controller->rangeAttack->CurrentForce(), 0.5f);
    EXPECT_NEAR(v.y / v.x, 0.8f / 0.6f, 0.1f);

    pad.Button(SDL_CONTROLLER_BUTTON_X, true);
    engine.Frame(1.0f / 60);
    pad.Button(SDL_CONTROLLER_BUTTON_X, false);
    seconds(1.5f);  // the sword cools down
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
    seconds(1);  // held: one swing
    // A swing is heard twice, as it starts and as it strikes.
    EXPECT_EQ(used, (std::vector<std::string>{"Bow", "Sword", "Sword", "Sword", "Sword"}));
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
}

}  // namespace
