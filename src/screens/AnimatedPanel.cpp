/*
 * Runs at most one show or hide sequence at a time, held in currentAnimation. Awake puts the panel
 * in its hidden state at once; afterwards ShowPanel and HidePanel stop the running sequence and
 * start a new one from the panel's present position, scale and alpha. Each entry point checks the
 * two references first, so AnimatePanel uses them unchecked.
 */
#include "screens/AnimatedPanel.h"

#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

SUNDOWN_REGISTER_COMPONENT(AnimatedPanel);

void AnimatedPanel::Awake() { HideInstant(); }

bool AnimatedPanel::HasParts() const {
    if (panel && canvasGroup) return true;
    // Reports a missing reference once per component, however often the panel is asked to show or
    // hide.
    if (!reported_) {
        const_cast<AnimatedPanel*>(this)->reported_ = true;
        Log::Error("AnimatedPanel: Please assign the panel and its canvas group.", &gameObject());
    }
    return false;
}

void AnimatedPanel::HideInstant() {
    isVisible = false;
    if (!HasParts()) return;
    panel->anchoredPosition = hiddenPosition;
    panel->transform().SetLocalScale(hiddenScale);
    canvasGroup->alpha = 0;
    canvasGroup->interactable = false;
    canvasGroup->blocksRaycasts = false;
    panel->gameObject().SetActive(false);
}

void AnimatedPanel::ShowPanel() {
    if (!HasParts()) return;
    // The old sequence has to stop first, or both would write position, scale and alpha each
    // frame.
    StopSequence(currentAnimation);
    currentAnimation = StartSequence(AnimatePanel(true));
}

void AnimatedPanel::HidePanel() {
    if (!HasParts()) return;
    StopSequence(currentAnimation);
    currentAnimation = StartSequence(AnimatePanel(false));
}

void AnimatedPanel::TogglePanel() {
    // isVisible changes when an animation starts, not when it ends, so a toggle halfway through a
    // show turns it into a hide.
    if (isVisible) HidePanel();
    else ShowPanel();
}

Sequence AnimatedPanel::AnimatePanel(bool show) {
    isVisible = show;
    if (show) {
        // A show accepts input from its first frame; a hide gives it up only after the last one,
        // below.
        panel->gameObject().SetActive(true);
        canvasGroup->interactable = true;
        canvasGroup->blocksRaycasts = true;
    }
    // From wherever the panel is now, so a show that interrupts a hide (or the reverse) is smooth.
    const Vec2 startPos = panel->anchoredPosition;
    const Vec3 startScale = panel->transform().localScale();
    const float startAlpha = canvasGroup->alpha;
    const Vec2 endPos = show ? visiblePosition : hiddenPosition;
    const Vec3 endScale = show ? visibleScale : hiddenScale;
    const float endAlpha = show ? 1.0f : 0.0f;
    float elapsed = 0;
    // A duration of zero or less skips the loop, which also avoids the division, and the panel
    // jumps to its end state. An interrupted animation still gets the full duration for the
    // distance left.
    while (elapsed < animationDuration) {
        elapsed += Time::unscaledDeltaTime();
        const float t = Mathf::Clamp01(elapsed / animationDuration);
        // Smoothstep, slow at both ends. At 0.1 s of 0.25 s, t is 0.4 and e is 0.16 * 2.2 = 0.352,
        // so a show from y -300 to 0 stands at -194.4.
        const float e = t * t * (3 - 2 * t);
        panel->anchoredPosition = startPos + (endPos - startPos) * e;
        panel->transform().SetLocalScale(startScale + (endScale - startScale) * e);
        canvasGroup->alpha = startAlpha + (endAlpha - startAlpha) * e;
        co_await NextFrame();
    }
    panel->anchoredPosition = endPos;
    panel->transform().SetLocalScale(endScale);
    canvasGroup->alpha = endAlpha;
    if (!show) {
        canvasGroup->interactable = false;
        canvasGroup->blocksRaycasts = false;
        // Deactivated last, so the fade stays visible until it is done.
        panel->gameObject().SetActive(false);
    }
    currentAnimation = {};
}

void AnimatedPanel::Describe(Fields& f) {
    f("panel", panel)("canvasGroup", canvasGroup)("animationDuration", animationDuration);
    f("hiddenPosition", hiddenPosition)("visiblePosition", visiblePosition);
    f("hiddenScale", hiddenScale)("visibleScale", visibleScale);
    f("isVisible", isVisible, FieldUse::State).Property("currentAnimation", currentAnimation.IsRunning());
    f.Operation("ShowPanel", [this] { ShowPanel(); });
    f.Operation("HidePanel", [this] { HidePanel(); });
    f.Operation("TogglePanel", [this] { TogglePanel(); });
}
