#pragma once
// Runs callbacks on pointer notifications: a list of entries, each a notification kind and the calls
// to run for it. Entries come from content or from code (entry.callback.AddListener). It takes every
// kind of notification, so an object with an event trigger receives the press, drag and release of
// any pointer that lands on it.
#include "platform/AuthoredEvent.h"
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/ui/PointerHandlers.h"

#include <vector>

enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag
};
template <>
struct EnumNames<EventTriggerType> {
    static constexpr std::string_view names[] = {"PointerEnter", "PointerExit", "PointerDown", "PointerUp",
                                                 "PointerClick", "BeginDrag",   "Drag",        "EndDrag"};
};

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
    SUNDOWN_COMPONENT(EventTrigger)
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        AuthoredEvent callback;
        void Describe(Fields& f);
    };
    std::vector<Entry> triggers;

    void Describe(Fields& f) override;
    Entry& Add(EventTriggerType kind);

    void OnPointerEnter(const PointerEventData&) override { Run(EventTriggerType::PointerEnter); }
    void OnPointerExit(const PointerEventData&) override { Run(EventTriggerType::PointerExit); }
    void OnPointerDown(const PointerEventData&) override { Run(EventTriggerType::PointerDown); }
    void OnPointerUp(const PointerEventData&) override { Run(EventTriggerType::PointerUp); }
    void OnPointerClick(const PointerEventData&) override { Run(EventTriggerType::PointerClick); }
    void OnBeginDrag(const PointerEventData&) override { Run(EventTriggerType::BeginDrag); }
    void OnDrag(const PointerEventData&) override { Run(EventTriggerType::Drag); }
    void OnEndDrag(const PointerEventData&) override { Run(EventTriggerType::EndDrag); }

private:
    void Run(EventTriggerType kind);
};
