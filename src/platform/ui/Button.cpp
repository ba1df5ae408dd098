/*
 * Runs onClick for a pointer click, provided the button is active, enabled and interactable at
 * that moment.
 */
#include "platform/ui/Button.h"

#include "platform/TypeRegistry.h"

SUNDOWN_REGISTER_COMPONENT(Button);

void Button::Describe(Fields& f) {
    Selectable::Describe(f);
    f("onClick", onClick);
}

void Button::OnPointerClick(const PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}
