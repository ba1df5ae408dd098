#pragma once
// A bar that shows a value between minValue and maxValue. `fillRect` (optional, a child stretched
// over the bar) is resized to the value: its right anchor follows the normalised value. The value
// is always kept within the range.
#include "platform/AuthoredEvent.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"

class Slider : public Component, public IPointerDownHandler, public IDragHandler {
    SUNDOWN_COMPONENT(Slider)
public:
    RectTransform* fillRect = nullptr;
    // With `interactable` a press or drag on the bar sets the value from the pointer's place along
    // it, and onValueChanged runs with the new value (a call without an argument of its own receives
    // it). Without, the bar only shows (meters, health bars).
    bool interactable = false;
    AuthoredEvent onValueChanged;

    void Describe(Fields& f) override;
    void Awake() override;

    float value() const { return value_; }
    float normalizedValue() const;
    void SetValue(float v);  // notifies when the value changes
    void SetValueWithoutNotify(float v);
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    void SetMaxValue(float v);

private:
    void Apply();
    void SetFromPointer(const PointerEventData& eventData);

    float minValue_ = 0;
    float maxValue_ = 1;
    float value_ = 0;
};
