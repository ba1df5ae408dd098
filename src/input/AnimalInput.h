#pragma once
// The rider's input mapping, one per level. It learns the rider controller and the drag panel from
// their announcements, turns the keyboard, the on-screen buttons and the panel's gestures into the
// controller's input fields and commands, and drives both per-frame loops from its own frame
// update: first the controller's (which works with the previous frame's input), then this frame's
// input, then the panel's. Without a controller nothing advances, the panel's clocks included.
//
// The keys are the player's (KeyBindings: the run, jump and dash keys here, the ride keys through
// the "Horizontal" axis); the defaults are left Shift, Space and X.
//
// A game controller is one more source of the same commands: its left stick and d-pad reach the
// "Horizontal" axis through the input service; A jumps, B dashes, X or the right trigger strikes;
// pushing the right stick draws the bow and aims it where the stick points, with a pull of
// `gamepadFullPull` world units at full tilt (as long as a drag would be), and letting the stick go
// shoots. While the game is paused (time scale 0) neither keys nor pad command the rider.
#include "input/ButtonType.h"
#include "input/KeyBindings.h"
#include "input/SwipeDirection.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"

#include <array>

class AnimalController;
class DragInput;

class AnimalInput : public Component {
    SUNDOWN_COMPONENT(AnimalInput)
public:
    // Bound by content to the run toggle.
    void ButtonRunToggle(bool value);
    // The same as the controller's Jump: a pending jump when the controller is initialised.
    void Jump();

    // The pull a fully tilted right stick gives: a drag of this many world units.
    float gamepadFullPull = 2.5f;

    void Awake() override;
    void Update() override;
    void Describe(Fields& f) override;

private:
    void AnimalController_OnInit(AnimalController* obj, bool isInit);
    void DragInput_OnInit(DragInput* obj);
    void DragInput_OnDragEvent(bool obj);
    void DragInput_OnSwipe(SwipeDirection swipeDirection);
    void OnButtonPressed(ButtonType type, bool pressed);
    void GamepadAim(Vec2 stick);
    void KeyBindings_OnChanged(const KeyBindings& bindings);

    // The right stick's recent positions: a stick let go springs back through smaller tilts within a
    // frame or two, so the shot takes the strongest tilt of the last kReleaseWindow seconds.
    static constexpr int kAimSamples = 16;
    static constexpr float kReleaseWindow = 0.1f;
    static constexpr float kAimStartTilt = 0.3f;
    struct AimSample {
        float time = -1;
        Vec2 stick;
    };
    std::array<AimSample, kAimSamples> aimSamples_{};
    int nextAimSample_ = 0;
    bool padAiming_ = false;
    bool triggerHeld_ = false;

    DragInput* dragInput = nullptr;
    AnimalController* controller = nullptr;
    float buttonInput = 0;    // from the on-screen direction buttons: 1, -1 or 0
    float keyboardInput = 0;  // the raw "Horizontal" axis this frame
    bool runKeyboard = false;
    bool runBtn = false;

    KeyBindings bindings_;  // the player's keys, from the preference store
    Subscription buttonPressed_, dragInit_, swipe_, dragEvent_, controllerInit_, bindingsChanged_;
};
