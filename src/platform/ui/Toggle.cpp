/*
 * Flips a switch on click, shows or hides its graphic to match and passes the new state to the
 * bound calls.
 */
#include "platform/ui/Toggle.h"

#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"

#include <variant>

SUNDOWN_REGISTER_COMPONENT(Toggle);

void Toggle::Describe(Fields& f) {
    Selectable::Describe(f);
    f("isOn", isOn_)("graphic", graphic)("onValueChanged", onValueChanged);
}

void Toggle::Awake() { ShowGraphic(); }

void Toggle::SetIsOn(bool on) {
    // Setting the current state again runs no calls.
    if (on == isOn_) return;
    // The state and graphic change first, so the calls below already see the new value.
    SetIsOnWithoutNotify(on);
    for (const AuthoredEvent::Call& c : onValueChanged.calls) {
        if (!c.bound) continue;
        if (std::holds_alternative<std::monostate>(c.argument)) c.bound(OperationArg{isOn_});
        else c.bound(c.argument);
    }
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::ShowGraphic() {
    // Skips SetActive when the graphic already matches the state.
    if (graphic && graphic->activeSelf() != isOn_) graphic->SetActive(isOn_);
}
