#pragma once
// A push button: a click (press and release over it) runs onClick while it is interactable.
// onClick takes content-bound calls and code listeners alike (AuthoredEvent::AddListener).
#include "platform/AuthoredEvent.h"
#include "platform/ui/Selectable.h"

class Button : public Selectable, public IPointerClickHandler {
    SUNDOWN_COMPONENT(Button)
public:
    AuthoredEvent onClick;

    void Describe(Fields& f) override;
    void OnPointerClick(const PointerEventData& eventData) override;
};
