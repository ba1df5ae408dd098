#pragma once
// An on/off switch. A click flips it. `graphic` (optional, typically a check mark child) is shown
// while it is on. onValueChanged runs whenever the value changes, except through
// SetIsOnWithoutNotify; a call in it that has no argument of its own receives the new value, so
// content can bind the toggle to an operation that takes a bool.
#include "platform/AuthoredEvent.h"
#include "platform/ui/Selectable.h"

class Toggle : public Selectable, public IPointerClickHandler {
    SUNDOWN_COMPONENT(Toggle)
public:
    AuthoredEvent onValueChanged;
    SceneObject* graphic = nullptr;

    void Describe(Fields& f) override;
    void Awake() override;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(const PointerEventData& eventData) override;

private:
    void ShowGraphic();

    bool isOn_ = true;
};
