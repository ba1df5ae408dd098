#include "screens/KeepClear.h"

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

SUNDOWN_REGISTER_COMPONENT(KeepClear);

namespace {

// Less than this (screen pixels) is rounding, not an overlap.
constexpr float kTouching = 1e-3f;

bool Overlap(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max().x - kTouching && b.min.x < a.max().x - kTouching &&
           a.min.y < b.max().y - kTouching && b.min.y < a.max().y - kTouching;
}

// How far `me` must move along `away` (screen pixels) to leave `other`.
float Needed(ClearDirection away, const UiRect& me, const UiRect& other) {
    switch (away) {
        case ClearDirection::Down: return me.max().y - other.min.y;
        case ClearDirection::Up: return other.max().y - me.min.y;
        case ClearDirection::Left: return me.max().x - other.min.x;
        case ClearDirection::Right: return other.max().x - me.min.x;
    }
    return 0;
}

}  // namespace

void KeepClear::Describe(Fields& f) {
    f("others", others)("away", away)("margin", margin);
    f("authoredPosition", authoredPosition_, FieldUse::State);
}

void KeepClear::Awake() {
    rect_ = gameObject().GetComponent<RectTransform>();
    if (rect_) authoredPosition_ = rect_->anchoredPosition;
}

void KeepClear::OnEnable() {
    if (Engine* engine = Engine::Current())
        if (RenderModule* render = engine->FindModule<RenderModule>())
            resized_ = render->OnScreenResized.Subscribe([this](int, int) { Apply(); });
    Apply();
}

void KeepClear::OnDisable() { resized_.Reset(); }

void KeepClear::Apply() {
    if (!rect_ || applying_) return;
    applying_ = true;
    // Others that keep clear of something themselves are placed first, so this one clears them
    // where they end up.
    for (RectTransform* other : others)
        if (other)
            if (KeepClear* rule = other->gameObject().GetComponent<KeepClear>()) rule->Apply();

    rect_->anchoredPosition = authoredPosition_;
    // Canvas units of the element's parent to screen pixels.
    Vec2 scale{1, 1};
    if (const SceneObject* parent = gameObject().parent()) {
        UiRect parentRect;
        UiSpace parentSpace;
        RectTransform::FrameOf(*parent, parentRect, parentSpace);
        scale = {std::abs(parentSpace.scale.x), std::abs(parentSpace.scale.y)};
    }
    if (scale.x > 0 && scale.y > 0 && Mathf::IsFinite(scale)) {
        const Vec2 gap = scale * margin;
        // Each pass clears everything met so far; one more than the others suffices, as the element
        // only ever moves one way.
        for (std::size_t pass = 0; pass <= others.size(); ++pass) {
            const UiRect me = rect_->ScreenRect();
            float shift = 0;
            for (const RectTransform* other : others) {
                if (!other || other == rect_) continue;
                UiRect around = other->ScreenRect();
                around.min = around.min - gap;
                around.size = around.size + gap * 2.0f;
                if (Overlap(me, around)) shift = std::max(shift, Needed(away, me, around));
            }
            if (shift <= 0) break;
            switch (away) {
                case ClearDirection::Down: rect_->anchoredPosition.y -= shift / scale.y; break;
                case ClearDirection::Up: rect_->anchoredPosition.y += shift / scale.y; break;
                case ClearDirection::Left: rect_->anchoredPosition.x -= shift / scale.x; break;
                case ClearDirection::Right: rect_->anchoredPosition.x += shift / scale.x; break;
            }
        }
    }
    applying_ = false;
}
