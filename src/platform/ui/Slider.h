#pragma once
// A bar that shows a value between minValue and maxValue. `fillRect` (optional, a child stretched
// over the bar) is resized to the value: its right anchor follows the normalised value. The value
// is always kept within the range.
#include "platform/ui/RectTransform.h"

class Slider : public Component {
    SUNDOWN_COMPONENT(Slider)
public:
    RectTransform* fillRect = nullptr;

    void Describe(Fields& f) override;
    void Awake() override;

    float value() const { return value_; }
    float normalizedValue() const;
    void SetValue(float v);
    void SetMaxValue(float v);

private:
    void Apply();

    float minValue_ = 0;
    float maxValue_ = 1;
    float value_ = 0;
};
