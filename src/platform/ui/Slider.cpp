#include "platform/ui/Slider.h"

#include "platform/Fields.h"
#include "platform/TypeRegistry.h"

SUNDOWN_REGISTER_COMPONENT(Slider);

void Slider::Describe(Fields& f) {
    f("minValue", minValue_)("maxValue", maxValue_)("value", value_)("fillRect", fillRect);
    f.Property("normalizedValue", normalizedValue());
}

void Slider::Awake() {
    if (maxValue_ < minValue_) maxValue_ = minValue_;
    SetValue(value_);
}

float Slider::normalizedValue() const { return Mathf::InverseLerp(minValue_, maxValue_, value_); }

void Slider::SetValue(float v) {
    value_ = Mathf::IsFinite(v) ? Mathf::Clamp(v, minValue_, maxValue_) : minValue_;
    Apply();
}

void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    if (minValue_ > maxValue_) minValue_ = maxValue_;
    SetValue(value_);
}

void Slider::Apply() {
    if (!fillRect) return;
    fillRect->anchorMin.x = 0;
    fillRect->anchorMax.x = normalizedValue();
}
