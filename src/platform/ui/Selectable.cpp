/*
 * Combines the pointer-down flag with interactability to choose a control's tint.
 */
#include "platform/ui/Selectable.h"

#include "platform/Fields.h"
#include "platform/SceneObject.h"
#include "platform/ui/CanvasGroup.h"

void Selectable::Describe(Fields& f) {
    f("interactable", interactable);
    f("normalColor", normalColor)("pressedColor", pressedColor)("disabledColor", disabledColor);
    f.Property("isPressed", IsPressed());
}

// A disabled component receives no pointer-up, so a press held now would otherwise still show
// after re-enabling.
void Selectable::OnDisable() { pointerDown_ = false; }

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::AllowsInteraction(gameObject());
}

Color Selectable::CurrentTint() const {
    // Tested first, so the disabled colour wins even while a pointer is down.
    if (!IsInteractable()) return disabledColor;
    return pointerDown_ ? pressedColor : normalColor;
}

void Selectable::OnPointerDown(const PointerEventData&) { pointerDown_ = true; }
void Selectable::OnPointerUp(const PointerEventData&) { pointerDown_ = false; }
