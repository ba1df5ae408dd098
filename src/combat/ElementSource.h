#pragma once
// A pickup: when an object with one of its tags enters its trigger, it switches the trigger off,
// announces its whole list of elements through the static OnElementRelease (the rider controller
// consumes them) and runs its authored event (the pickup's own effect, such as hiding its sprite).
#include "combat/ElementInfo.h"
#include "platform/AuthoredEvent.h"
#include "platform/Component.h"
#include "platform/Event.h"

#include <string>
#include <vector>

class Collider2D;

class ElementSource : public Component {
    SUNDOWN_COMPONENT(ElementSource)

public:
    std::vector<std::string> tags{"Player"};  // who may collect it
    Collider2D* myCollider = nullptr;         // the pickup's own trigger
    std::vector<ElementInfo> elements;
    AuthoredEvent OnElementReleaseEvent;

    // Raised with the source's own list; listeners must not change it.
    static inline Event<const std::vector<ElementInfo>&> OnElementRelease;

    void OnTriggerEnter2D(Collider2D& other) override;
    void Describe(Fields& f) override;
};
