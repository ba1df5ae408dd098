#pragma once
// The rider's input mapping, one per level. It learns the rider controller and the drag panel from
// their announcements, turns the keyboard, the on-screen buttons and the panel's gestures into the
// controller's input fields and commands, and drives both per-frame loops from its own frame
// update: first the controller's (which works with the previous frame's input), then this frame's
// input, then the panel's. Without a controller nothing advances, the panel's clocks included.
#include "input/ButtonType.h"
#include "input/SwipeDirection.h"
#include "platform/Component.h"
#include "platform/Event.h"

class AnimalController;
class DragInput;

class AnimalInput : public Component {
    SUNDOWN_COMPONENT(AnimalInput)
public:
    // Bound by content to the run toggle.
    void ButtonRunToggle(bool value);
    // The same as the controller's Jump: a pending jump when the controller is initialised.
    void Jump();

    void Awake() override;
    void Update() override;
    void Describe(Fields& f) override;

private:
    void AnimalController_OnInit(AnimalController* obj, bool isInit);
    void DragInput_OnInit(DragInput* obj);
    void DragInput_OnDragEvent(bool obj);
    void DragInput_OnSwipe(SwipeDirection swipeDirection);
    void OnButtonPressed(ButtonType type, bool pressed);

    DragInput* dragInput = nullptr;
    AnimalController* controller = nullptr;
    float buttonInput = 0;    // from the on-screen direction buttons: 1, -1 or 0
    float keyboardInput = 0;  // the raw "Horizontal" axis this frame
    bool runKeyboard = false;
    bool runBtn = false;

    Subscription buttonPressed_, dragInit_, swipe_, dragEvent_, controllerInit_;
};
