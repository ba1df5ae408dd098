/*
 * Matches a pointer notification against the list of entries and invokes the callback of every
 * entry of that kind, in list order.
 */
#include "platform/ui/EventTrigger.h"

#include "platform/TypeRegistry.h"

SUNDOWN_REGISTER_COMPONENT(EventTrigger);

void EventTrigger::Entry::Describe(Fields& f) { f("eventID", eventID)("callback", callback); }

void EventTrigger::Describe(Fields& f) { f("triggers", triggers); }

EventTrigger::Entry& EventTrigger::Add(EventTriggerType kind) {
    triggers.push_back(Entry{kind, {}});
    // A later Add may reallocate the vector, which invalidates this reference.
    return triggers.back();
}

void EventTrigger::Run(EventTriggerType kind) {
    // Callbacks must leave the list of entries alone.
    for (std::size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i].eventID == kind) triggers[i].callback.Invoke();
}
