#pragma once
// An on-screen rider button. It reports presses and releases of its object through one static
// event, so the input mapping needs no reference to the buttons. The object must carry an
// EventTrigger, which Init fills with the press and release entries.
#include "input/ButtonType.h"
#include "platform/Component.h"
#include "platform/Event.h"

class ButtonHandler : public Component {
    SUNDOWN_COMPONENT(ButtonHandler)
public:
    ButtonType type = ButtonType::Forward;

    static inline Event<ButtonType, bool> OnButtonPressed;

    void PressButton(bool pressed);
    // Replaces the event trigger's entries with pointer-down -> PressButton(true) and pointer-up ->
    // PressButton(false).
    void Init();

    void Start() override;
    void OnDestroy() override;
    void Describe(Fields& f) override;
};
