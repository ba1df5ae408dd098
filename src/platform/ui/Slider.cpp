/*
 * Keeps a value within a range, mirrors it in the fill rectangle's right anchor and reports
 * changes. Presses and drags share SetFromPointer, which goes through SetValue and so notifies;
 * both setters store the value in SetValueWithoutNotify, where it is clamped and the fill updated.
 */
#include "platform/ui/Slider.h"

#include "platform/Fields.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerEventData.h"

SUNDOWN_REGISTER_COMPONENT(Slider);

void Slider::Describe(Fields& f) {
    f("minValue", minValue_)("maxValue", maxValue_)("value", value_)("fillRect", fillRect);
    f("interactable", interactable)("onValueChanged", onValueChanged);
    f.Property("normalizedValue", normalizedValue());
}

void Slider::Awake() {
    // The range must be ordered before the value is clamped to it.
    if (maxValue_ < minValue_) maxValue_ = minValue_;
    SetValueWithoutNotify(value_);
}

float Slider::normalizedValue() const { return Mathf::InverseLerp(minValue_, maxValue_, value_); }

void Slider::SetValueWithoutNotify(float v) {
    value_ = Mathf::IsFinite(v) ? Mathf::Clamp(v, minValue_, maxValue_) : minValue_;
    Apply();
}

void Slider::SetValue(float v) {
    const float before = value_;
    SetValueWithoutNotify(v);
    // Compared after clamping: at a maximum of 1, SetValue(5) on a value of 1 runs no calls.
    if (value_ == before) return;
    for (const AuthoredEvent::Call& c : onValueChanged.calls) {
        if (!c.bound || (c.guarded && c.receiver.expired())) continue;
        if (std::holds_alternative<std::monostate>(c.argument)) c.bound(OperationArg{value_});
        else c.bound(c.argument);
    }
}

void Slider::SetFromPointer(const PointerEventData& e) {
    if (!interactable || !isActiveAndEnabled() || !CanvasGroup::AllowsInteraction(gameObject())) return;
    auto* rt = gameObject().GetComponent<RectTransform>();
    Vec2 local;
    if (!rt || !rt->ScreenPointToLocalPoint(e.position, local)) return;
    const UiRect r = rt->rect();
    // Written as a negation so that a NaN width is refused as well as zero or a negative one.
    if (!(r.size.x > 0)) return;
    // A bar 200 wide with r.min.x -100 and local.x 50 gives 0.75, which is 7.5 in a range of 0 to
    // 10.
    SetValue(minValue_ + (maxValue_ - minValue_) * Mathf::Clamp01((local.x - r.min.x) / r.size.x));
}

void Slider::OnPointerDown(const PointerEventData& e) { SetFromPointer(e); }
void Slider::OnDrag(const PointerEventData& e) { SetFromPointer(e); }

void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    if (minValue_ > maxValue_) minValue_ = maxValue_;
    // Refreshes the fill even if the value stays: 5 in 0 to 10 fills half, and a quarter once the
    // maximum is 20, without notifying.
    SetValue(value_);
}

void Slider::Apply() {
    if (!fillRect) return;
    fillRect->anchorMin.x = 0;
    fillRect->anchorMax.x = normalizedValue();
}
