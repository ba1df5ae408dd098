#pragma once
// Base of the UI controls a pointer operates (buttons, toggles). It tracks whether a pointer is
// down on it, and gives the tint its graphic on the same object is drawn with: normal,
// pressed while a pointer is down on it, disabled when it or a canvas group above it is not
// interactable.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/ui/PointerHandlers.h"

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Color normalColor = Color::White();
    Color pressedColor = Color::Hex(0xC8C8C8);
    Color disabledColor = Color::Hex(0xC8C8C8, 0.5f);

    void Describe(Fields& f) override;
    void OnDisable() override;

    bool IsInteractable() const;  // its own flag and every canvas group above it
    bool IsPressed() const { return pointerDown_ && IsInteractable(); }
    Color CurrentTint() const;

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;

private:
    bool pointerDown_ = false;
};
