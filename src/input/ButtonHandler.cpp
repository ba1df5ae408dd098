/*
 * Turns pointer events on one object into a shared static event that carries the button's type.
 * Start fills the object's EventTrigger with two listeners that call PressButton, and OnDestroy
 * empties it again.
 */
#include "input/ButtonHandler.h"

#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/EventTrigger.h"

SUNDOWN_REGISTER_COMPONENT(ButtonHandler);

void ButtonHandler::Describe(Fields& f) {
    f("type", type);
    f.Operation<bool>("PressButton", [this](bool pressed) { PressButton(pressed); });
}

void ButtonHandler::PressButton(bool pressed) { OnButtonPressed.Raise(type, pressed); }

void ButtonHandler::Init() {
    EventTrigger* trigger = gameObject().GetComponent<EventTrigger>();
    if (!trigger) {
        Log::Warning("Please add Event Trigger component", &gameObject());
        return;
    }
    // Clearing first keeps a second Init from reporting each press twice. It also drops entries
    // that were set up elsewhere, so other listeners must be added after this.
    trigger->triggers.clear();
    trigger->Add(EventTriggerType::PointerDown).callback.AddListener([this](const OperationArg&) {
        PressButton(true);
    });
    trigger->Add(EventTriggerType::PointerUp).callback.AddListener([this](const OperationArg&) {
        PressButton(false);
    });
}

void ButtonHandler::Start() { Init(); }

void ButtonHandler::OnDestroy() {
    // The entries call back into this handler; they must not outlive it.
    if (EventTrigger* trigger = gameObject().GetComponent<EventTrigger>()) trigger->triggers.clear();
}
