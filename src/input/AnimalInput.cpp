#include "input/AnimalInput.h"

#include "input/ButtonHandler.h"
#include "input/DragInput.h"
#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/TypeRegistry.h"
#include "rider/AnimalController.h"

SUNDOWN_REGISTER_COMPONENT(AnimalInput);

namespace {
// Resolved once: a name lookup scans SDL's key table.
const Input::KeyCode kRunKey = Input::KeyFromName("Left Shift");
const Input::KeyCode kJumpKey = Input::KeyFromName("Space");
const Input::KeyCode kDashKey = Input::KeyFromName("X");
}  // namespace

void AnimalInput::Describe(Fields& f) {
    f("dragInput", dragInput, FieldUse::State)("controller", controller, FieldUse::State);
    f("buttonInput", buttonInput, FieldUse::State)("keyboardInput", keyboardInput, FieldUse::State);
    f("runKeyboard", runKeyboard, FieldUse::State)("runBtn", runBtn, FieldUse::State);
    f.Operation<bool>("ButtonRunToggle", [this](bool value) { ButtonRunToggle(value); });
    f.Operation("Jump", [this] { Jump(); });
}

void AnimalInput::Awake() {
    buttonPressed_ = ButtonHandler::OnButtonPressed.Subscribe(this, &AnimalInput::OnButtonPressed);
    dragInit_ = DragInput::OnInit.Subscribe(this, &AnimalInput::DragInput_OnInit);
    swipe_ = DragInput::OnSwipe.Subscribe(this, &AnimalInput::DragInput_OnSwipe);
    dragEvent_ = DragInput::OnDragEvent.Subscribe(this, &AnimalInput::DragInput_OnDragEvent);
    controllerInit_ = AnimalController::OnInit.Subscribe(this, &AnimalInput::AnimalController_OnInit);
}

void AnimalInput::ButtonRunToggle(bool value) { runBtn = value; }

void AnimalInput::Jump() {
    if (controller) controller->Jump();
}

void AnimalInput::AnimalController_OnInit(AnimalController* obj, bool isInit) {
    if (isInit) controller = obj;
}

void AnimalInput::DragInput_OnInit(DragInput* obj) { dragInput = obj; }

void AnimalInput::DragInput_OnDragEvent(bool obj) {
    if (!controller) return;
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
    controller->InputMove = {buttonInput != 0 ? buttonInput : keyboardInput, 0};
    runKeyboard = input.KeyHeld(kRunKey);
    controller->InputMoveModifier = runKeyboard || runBtn;
    if (input.KeyPressed(kJumpKey)) Jump();
    if (input.KeyPressed(kDashKey)) controller->Dash();
    if (!dragInput) return;
    dragInput->InputLoop();
    const Vec3 aim = dragInput->GetNormalizedDirection();
    controller->shootDirection = aim.xy();
    controller->shootForce = dragInput->GetDistance();
}
