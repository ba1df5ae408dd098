/*
 * Gathers input from several sources and writes it to one controller. Events from the buttons, the
 * drag panel and the key settings arrive through subscriptions made in Awake and change state or
 * command the controller directly. Update polls keyboard and pad, then copies the panel's aim,
 * then lets the right stick replace that aim while it is drawn. The order matters because the
 * panel and the stick write the same shoot direction and force.
 */
#include "input/AnimalInput.h"

#include "input/ButtonHandler.h"
#include "input/DragInput.h"
#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/Preferences.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "rider/AnimalController.h"

SUNDOWN_REGISTER_COMPONENT(AnimalInput);

void AnimalInput::Describe(Fields& f) {
    f("dragInput", dragInput, FieldUse::State)("controller", controller, FieldUse::State);
    f("buttonInput", buttonInput, FieldUse::State)("keyboardInput", keyboardInput, FieldUse::State);
    f("runKeyboard", runKeyboard, FieldUse::State)("runBtn", runBtn, FieldUse::State);
    f("gamepadFullPull", gamepadFullPull);
    f.Operation<bool>("ButtonRunToggle", [this](bool value) { ButtonRunToggle(value); });
    f.Operation("Jump", [this] { Jump(); });
}

void AnimalInput::Awake() {
    buttonPressed_ = ButtonHandler::OnButtonPressed.Subscribe(this, &AnimalInput::OnButtonPressed);
    dragInit_ = DragInput::OnInit.Subscribe(this, &AnimalInput::DragInput_OnInit);
    swipe_ = DragInput::OnSwipe.Subscribe(this, &AnimalInput::DragInput_OnSwipe);
    dragEvent_ = DragInput::OnDragEvent.Subscribe(this, &AnimalInput::DragInput_OnDragEvent);
    controllerInit_ = AnimalController::OnInit.Subscribe(this, &AnimalInput::AnimalController_OnInit);
    bindingsChanged_ = KeyBindings::OnChanged.Subscribe(this, &AnimalInput::KeyBindings_OnChanged);
    KeyBindings stored;
    stored.Load(Preferences::Shared());
    // Stored keys take the same path as a later change, so the local copy and the input service
    // are set together in both cases.
    KeyBindings_OnChanged(stored);
}

void AnimalInput::KeyBindings_OnChanged(const KeyBindings& bindings) {
    bindings_ = bindings;
    if (Engine* engine = Engine::Current())
        if (Input* input = engine->FindModule<Input>()) bindings_.ApplyTo(*input);
}

void AnimalInput::ButtonRunToggle(bool value) { runBtn = value; }

void AnimalInput::Jump() {
    if (controller) controller->Jump();
}

void AnimalInput::AnimalController_OnInit(AnimalController* obj, bool isInit) {
    // An announcement with isInit false is ignored and leaves the current controller in place.
    if (isInit) controller = obj;
}

void AnimalInput::DragInput_OnInit(DragInput* obj) { dragInput = obj; }

void AnimalInput::DragInput_OnDragEvent(bool obj) {
    if (!controller) return;
    // The panel sends true once a press has been held long enough, and false when the gesture
    // ends, even if no true came before it.
    if (obj) controller->StartShooting();
    else controller->StopShooting();
}

void AnimalInput::DragInput_OnSwipe(SwipeDirection swipeDirection) {
    if (swipeDirection == SwipeDirection::Tap && controller) controller->MeleeAttack();
}

void AnimalInput::OnButtonPressed(ButtonType type, bool pressed) {
    if (!controller) return;
    switch (type) {
        case ButtonType::Forward: buttonInput = pressed ? 1.0f : 0.0f; break;
        case ButtonType::Backward: buttonInput = pressed ? -1.0f : 0.0f; break;
        case ButtonType::Jump:
            if (pressed) Jump();
            break;
        case ButtonType::Dash: controller->Dash(); break;
    }
}

void AnimalInput::Update() {
    if (!controller) return;
    controller->InputLoop();
    const Input& input = Input::Current();
    keyboardInput = input.AxisRaw("Horizontal");
    // A pressed on-screen direction wins over the keyboard axis; the two are not added, so the
    // move stays at 1 or -1 while a button is down.
    controller->InputMove = {buttonInput != 0 ? buttonInput : keyboardInput, 0};
    runKeyboard = bindings_.Held(input, KeyAction::Run);
    controller->InputMoveModifier = runKeyboard || runBtn;
    // Paused, keys and pad belong to the menus: a key pressed to rebind it must not jump or dash
    // the rider when the game resumes.
    const bool paused = Time::timeScale() <= 0;
    if (!paused && (bindings_.Pressed(input, KeyAction::Jump) || input.PadPressed(GamepadButton::A))) Jump();
    if (!paused && (bindings_.Pressed(input, KeyAction::Dash) || input.PadPressed(GamepadButton::B)))
        controller->Dash();
    const bool trigger = input.PadTrigger(GamepadTrigger::Right) > 0.5f;
    // The trigger is an analogue value, so a press is the step from at most 0.5 to above it;
    // holding it strikes once.
    if (!paused && (input.PadPressed(GamepadButton::X) || (trigger && !triggerHeld_)))
        controller->MeleeAttack();
    // Updated while paused too, so a trigger pulled in a menu and still held on resume does not
    // count as a new press.
    triggerHeld_ = trigger;
    if (dragInput) {
        dragInput->InputLoop();
        const Vec3 aim = dragInput->GetNormalizedDirection();
        controller->shootDirection = aim.xy();
        controller->shootForce = dragInput->GetDistance();
    }
    if (!paused) GamepadAim(input.PadStick(GamepadStick::Right));
}

void AnimalInput::GamepadAim(Vec2 stick) {
    if (stick == Vec2{} && !padAiming_) return;  // nothing to record
    const float now = Time::unscaledTime();
    aimSamples_[static_cast<std::size_t>(nextAimSample_)] = {now, stick};
    // The ring overwrites its oldest entry. Sixteen samples span the 0.1 second window at up to
    // 160 frames a second.
    nextAimSample_ = (nextAimSample_ + 1) % kAimSamples;
    if (stick == Vec2{}) {
        // Let go: the aim written last frame (the strongest recent tilt) is what the bow shoots with.
        padAiming_ = false;
        // Back to time -1, which the search below skips, so a new draw cannot pick up tilts from
        // the one just ended.
        aimSamples_ = {};
        controller->StopShooting();
        return;
    }
    if (!padAiming_) {
        // The threshold applies to starting only. Once aiming, a tilt below 0.3 keeps the bow
        // drawn until the stick reads zero.
        if (stick.Length() < kAimStartTilt) return;  // a brush of the stick draws nothing
        padAiming_ = true;
        controller->StartShooting();
    }
    Vec2 strongest = stick;
    for (const AimSample& s : aimSamples_)
        if (s.time >= 0 && now - s.time <= kReleaseWindow && s.stick.Length() > strongest.Length())
            strongest = s.stick;
    const float tilt = strongest.Length();
    // The divisor is not zero: the stick is off centre here, and `strongest` is never shorter than
    // it.
    controller->shootDirection = strongest / tilt;
    // A tilt of 0.8 with the default pull of 2.5 gives a force of 2, on the same scale as the
    // panel's drag distance.
    controller->shootForce = tilt * gamepadFullPull;
}
