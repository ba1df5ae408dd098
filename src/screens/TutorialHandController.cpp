/*
 * Plays a looping hand gesture for the current step and watches the pointer to decide when the
 * player has done it. Each Update advances the timer, lets HandleInput change the step, then
 * animates whichever step results, so a change shows in the same frame. The animations work out a
 * point in screen pixels, a scale and an alpha, and SetHandScreenPosition turns these into canvas
 * placement. A long enough drag leads to the sword step, and the next release ends the tutorial
 * and hides both hand and message.
 */
#include "screens/TutorialHandController.h"

#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/Preferences.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"

#include <algorithm>
#include <cmath>

SUNDOWN_REGISTER_COMPONENT(TutorialHandController);

void TutorialHandController::Describe(Fields& f) {
    f("canvas", canvas)("handUI", handUI)("worldCamera", worldCamera)("tutorialTextObject",
                                                                      tutorialTextObject);
    f("arrowTutorialText", arrowTutorialText)("swordTutorialText", swordTutorialText);
    f("arrowDragStartUI", arrowDragStartUI)("arrowDragEndUI", arrowDragEndUI)("swordTapUI", swordTapUI);
    f("characterWorldTarget", characterWorldTarget);
    f("arrowStartViewport", arrowStartViewport)("arrowEndViewport", arrowEndViewport);
    f("swordTapViewport", swordTapViewport)("handOffset", handOffset);
    f("normalScale", normalScale)("pressedScale", pressedScale);
    f("holdTime", holdTime)("dragTime", dragTime)("releasePauseTime", releasePauseTime);
    f("tapDownTime", tapDownTime)("tapUpTime", tapUpTime)("tapPauseTime", tapPauseTime);
    f("minimumDragPixels", minimumDragPixels)("playOnlyOnce", playOnlyOnce)("tutorialSaveKey",
                                                                            tutorialSaveKey);
    f("onSwordTouch", onSwordTouch);
    f("handCanvasGroup", handCanvasGroup, FieldUse::State)("currentStep", currentStep, FieldUse::State);
    f("timer", timer, FieldUse::State)("pointerWasDown", pointerWasDown, FieldUse::State);
    f("pointerStartPosition", pointerStartPosition, FieldUse::State);
    f.Operation("StartTutorial", [this] { StartTutorial(); });
    f.Operation("SkipTutorial", [this] { SkipTutorial(); });
    f.Operation("ResetTutorialSave", [this] { ResetTutorialSave(); });
}

void TutorialHandController::Awake() {
    if (!canvas) canvas = gameObject().GetComponentInParent<Canvas>();
    if (!worldCamera) worldCamera = Camera::main();
    // With no hand assigned, the controller's own object serves as the hand.
    if (!handUI) handUI = gameObject().GetComponent<RectTransform>();
    if (handUI) {
        SceneObject& hand = handUI->gameObject();
        handCanvasGroup = hand.GetComponent<CanvasGroup>();
        // The fades are drawn through this group's alpha, so one is added if the hand has none.
        if (!handCanvasGroup) handCanvasGroup = hand.AddComponent<CanvasGroup>();
        // The hand only shows the gesture; the finger underneath must still reach the game.
        if (UiImage* image = hand.GetComponent<UiImage>()) image->raycastTarget = false;
    }
    CacheTutorialText();
}

void TutorialHandController::Start() {
    // The saved mark counts only with playOnlyOnce, and only here: calling StartTutorial directly
    // plays the tutorial whatever the store holds.
    if (playOnlyOnce && Preferences::Shared().GetInt(tutorialSaveKey, 0) == 1) {
        HideHand();
        HideTutorialText();
        currentStep = TutorialStep::Done;
        return;
    }
    StartTutorial();
}

void TutorialHandController::StartTutorial() {
    currentStep = TutorialStep::ArrowDrag;
    timer = 0;
    ShowHand();
    SetTutorialText(arrowTutorialText);
}

// Skipping counts as completing, so it is saved under playOnlyOnce, but onSwordTouch is not
// invoked.
void TutorialHandController::SkipTutorial() { CompleteTutorial(); }

void TutorialHandController::ResetTutorialSave() { Preferences::Shared().DeleteKey(tutorialSaveKey); }

void TutorialHandController::CompleteTutorial() {
    // Update looks at the step again after handling input, so the hand is not animated once more
    // in the frame that ends the tutorial.
    currentStep = TutorialStep::Done;
    if (playOnlyOnce) {
        Preferences& prefs = Preferences::Shared();
        prefs.SetInt(tutorialSaveKey, 1);
        prefs.Save();
    }
    HideHand();
    HideTutorialText();
}

void TutorialHandController::GoToSwordTutorial() {
    currentStep = TutorialStep::SwordTap;
    // Starts the tap from its press-down phase instead of partway through its cycle.
    timer = 0;
    SetTutorialText(swordTutorialText);
}

void TutorialHandController::ShowHand() {
    if (!handUI) return;
    handUI->gameObject().SetActive(true);
    // Hiding leaves the alpha at 0, so activating the object alone would not show the hand.
    if (handCanvasGroup) handCanvasGroup->alpha = 1;
}

void TutorialHandController::HideHand() {
    if (!handUI) return;
    if (handCanvasGroup) handCanvasGroup->alpha = 0;
    handUI->gameObject().SetActive(false);
}

void TutorialHandController::SetTutorialText(const std::string& message) {
    if (!tutorialTextObject) return;
    tutorialTextObject->SetActive(true);
    // Covers a message object that was assigned, or given its label, after Awake.
    if (!cachedTextComponent) CacheTutorialText();
    // Writes straight into the label's own field, so that component must live as long as the
    // cached pointer is used.
    if (cachedTextProperty) *cachedTextProperty = message;
}

void TutorialHandController::HideTutorialText() {
    if (tutorialTextObject) tutorialTextObject->SetActive(false);
}

namespace {
// Finds a component's authored string field named "text", whatever kind of label it is.
class TextFieldFinder : public PartialFieldVisitor {
public:
    std::string* found = nullptr;
    void Value(std::string_view name, std::string& v, FieldUse use) override {
        // The first match wins, and fields marked as state are passed over, so only authored text
        // is taken.
        if (!found && use == FieldUse::Authored && name == "text") found = &v;
    }
};
}  // namespace

// Finds the label without knowing its class: each component describes its fields to a finder,
// which keeps the address of a string called "text". The first component that has one is cached,
// and if none has, the cache is left as it was.
void TutorialHandController::CacheTutorialText() {
    if (!tutorialTextObject) return;
    for (const auto& component : tutorialTextObject->components()) {
        TextFieldFinder finder;
        Fields fields(finder);
        component->Describe(fields);
        if (finder.found) {
            cachedTextComponent = component.get();
            cachedTextProperty = finder.found;
            return;
        }
    }
}

TutorialHandController::Pointer TutorialHandController::GetPointerInput() {
    const Input& input = Input::Current();
    Pointer p;
    // A touch takes precedence over the mouse, and only the first one is followed.
    if (input.touchCount() > 0) {
        const Touch touch = input.TouchAt(0);
        p.position = touch.position;
        p.began = touch.phase == TouchPhase::Began;
        p.ended = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        // Every phase but Ended and Canceled counts as down, so a finger resting or moving still
        // holds.
        p.down = !p.ended;
        return p;
    }
    p.position = input.mousePosition();
    p.began = input.MousePressed(0);
    p.ended = input.MouseReleased(0);
    p.down = input.MouseHeld(0);
    return p;
}

void TutorialHandController::Update() {
    if (currentStep == TutorialStep::Done) return;
    timer += Time::unscaledDeltaTime();
    // Comes before the switch, so a release that changes the step is animated as the new step at
    // once.
    HandleInput(GetPointerInput());
    switch (currentStep) {
        case TutorialStep::SwordTap: AnimateSwordTap(); break;
        case TutorialStep::ArrowDrag: AnimateArrowDrag(); break;
        case TutorialStep::Done: break;
    }
}

void TutorialHandController::HandleInput(const Pointer& pointer) {
    // This and the release test below can both pass in one frame. A mouse click that fast has
    // length 0: enough for the sword's tap, too short for the default drag of 60 pixels.
    if (pointer.began) {
        pointerWasDown = true;
        pointerStartPosition = pointer.position;
    }
    // A release counts only if its press was seen here, so letting go of a press made before the
    // tutorial began does nothing.
    if (!pointer.ended || !pointerWasDown) return;
    pointerWasDown = false;
    switch (currentStep) {
        case TutorialStep::SwordTap:
            // Listeners run while the step is still SwordTap; completion follows.
            onSwordTouch.Invoke();
            CompleteTutorial();
            break;
        // Measured in screen pixels. With the default 60, a release 30 across and 40 up from the
        // press is 50 away and the step stays; 48 and 36 make exactly 60 and pass.
        case TutorialStep::ArrowDrag:
            // Press to release only: a detour that comes back near the start is no aim.
            if ((pointer.position - pointerStartPosition).Length() >= minimumDragPixels) GoToSwordTutorial();
            break;
        case TutorialStep::Done: break;
    }
}

// Eases in and out: the slope is 0 at both ends, and input outside 0 to 1 is clamped. 0.25 gives
// 0.0625 * 2.5 = 0.15625, and 0.5 gives 0.5.
float TutorialHandController::Smooth01(float x) {
    const float c = Mathf::Clamp01(x);
    return c * c * (3 - 2 * c);
}

// Loops through press, drag and release. With the default times a cycle lasts 0.35 + 0.85 + 0.45 =
// 1.65 s, so a timer of 2.425 gives t = 0.775, which is 0.425 into the drag: u is 0.5 and the hand
// is midway between the ends.
void TutorialHandController::AnimateArrowDrag() {
    Vec2 s = ArrowStartScreen(), e = ArrowEndScreen();
    // The ends move when the screen changes size, and so may the message (stacked lower on a
    // narrow screen): only when either moves is the drop worked out again.
    const RectTransform* message =
        tutorialTextObject ? tutorialTextObject->GetComponent<RectTransform>() : nullptr;
    const Vec2 messageAt = message ? message->anchoredPosition : Vec2{};
    if (s != dropStart_ || e != dropEnd_ || messageAt != dropMessageAt_) {
        dropStart_ = s;
        dropEnd_ = e;
        dropMessageAt_ = messageAt;
        gestureDrop_ = DropUnderMessage(message, s, e);
    }
    // Screen y grows upward, so subtracting lowers the hand. Both ends move by the same amount,
    // which keeps the drag's direction and length.
    if (gestureDrop_ > 0) {
        s.y -= gestureDrop_;
        e.y -= gestureDrop_;
    }
    const float cycle = holdTime + dragTime + releasePauseTime;
    // The test keeps fmod from a zero divisor, which would give NaN.
    const float t = cycle > 0 ? std::fmod(timer, cycle) : 0;
    // A phase of zero length is never entered here or in the next branch, so neither divides by
    // zero.
    if (t < holdTime) {
        SetHandScreenPosition(s, normalScale + (pressedScale - normalScale) * Mathf::Clamp01(t / holdTime),
                              1);
    } else if (t < holdTime + dragTime) {
        const float u = Smooth01((t - holdTime) / dragTime);
        SetHandScreenPosition(s + (e - s) * u, pressedScale, 1);
    } else {
        // The hand grows back to normal size while fading to a quarter. Halfway, with the default
        // scales, it is at 0.91 and alpha 0.625.
        const float v = Mathf::Clamp01((t - holdTime - dragTime) / releasePauseTime);
        SetHandScreenPosition(e, pressedScale + (normalScale - pressedScale) * v, 1 - 0.75f * v);
    }
}

// The hand stays on one point and only its size and alpha change. With the defaults a cycle lasts
// 0.22 + 0.22 + 0.45 = 0.89 s, so a timer of 1.0 gives t = 0.11, halfway through the press, at
// scale 0.91.
void TutorialHandController::AnimateSwordTap() {
    const Vec2 p = SwordTapScreen();
    const float cycle = tapDownTime + tapUpTime + tapPauseTime;
    const float t = cycle > 0 ? std::fmod(timer, cycle) : 0;
    if (t < tapDownTime) {
        SetHandScreenPosition(p, normalScale + (pressedScale - normalScale) * Mathf::Clamp01(t / tapDownTime),
                              1);
    } else if (t < tapDownTime + tapUpTime) {
        const float v = Mathf::Clamp01((t - tapDownTime) / tapUpTime);
        SetHandScreenPosition(p, pressedScale + (normalScale - pressedScale) * v, 1);
    } else {
        const float v = Mathf::Clamp01((t - tapDownTime - tapUpTime) / tapPauseTime);
        // Fades to 0.35 rather than to nothing, then the next cycle starts at full alpha.
        SetHandScreenPosition(p, normalScale, 1 - 0.65f * v);
    }
}

// Compares, in screen pixels, the box the hand sweeps along the whole drag with the message's box.
// The result is never negative, and it is 0 when there is no canvas, hand or message.
float TutorialHandController::DropUnderMessage(const RectTransform* message, Vec2 s, Vec2 e) const {
    if (!canvas || !handUI || !message) return 0;
    const float unit = canvas->ScaleFactor();
    // The larger of the two scales is used, so the clearance holds through the whole press and
    // release.
    const float scale = std::max(normalScale, pressedScale) * unit;
    const UiRect hand = handUI->rect();  // canvas units about the pivot, unscaled
    // SetHandScreenPosition adds handOffset in canvas units, so it becomes pixels here to match
    // the ends.
    const Vec2 offset = handOffset * unit;
    const float left = std::min(s.x, e.x) + offset.x + hand.min.x * scale;
    const float right = std::max(s.x, e.x) + offset.x + hand.max().x * scale;
    const float top = std::max(s.y, e.y) + offset.y + hand.max().y * scale;
    const UiRect box = message->ScreenRect();
    // A hand that passes wholly to one side of the message cannot cover it and needs no drop.
    if (right <= box.min.x || left >= box.max().x) return 0;
    const float gap = kMessageGap * unit;
    // With a canvas scale of 2 the gap is 16 pixels: a message whose lower edge is at 600 and a
    // hand reaching 620 give 620 - 584 = 36. A hand already below 584 gives 0.
    return std::max(0.0f, top - (box.min.y - gap));
}

// Viewport fractions become pixels: (0.7, 0.55) on a 1000 by 800 screen is (700, 440).
Vec2 TutorialHandController::ViewportToScreen(Vec2 viewport) {
    const Vec2 screen = Canvas::ScreenSize();
    return {viewport.x * screen.x, viewport.y * screen.y};
}

// UI elements lay out in screen pixels on both kinds of canvas, so a UI target's pivot is already
// its screen point; no canvas camera is needed to find it.
Vec2 TutorialHandController::ArrowStartScreen() const {
    return arrowDragStartUI ? arrowDragStartUI->ScreenPosition() : ViewportToScreen(arrowStartViewport);
}

Vec2 TutorialHandController::ArrowEndScreen() const {
    return arrowDragEndUI ? arrowDragEndUI->ScreenPosition() : ViewportToScreen(arrowEndViewport);
}

Vec2 TutorialHandController::SwordTapScreen() const {
    // An assigned UI target wins, then the character if there is a camera to project it, then the
    // authored viewport point.
    if (swordTapUI) return swordTapUI->ScreenPosition();
    if (characterWorldTarget && worldCamera) {
        // Where the rider is drawn, which the camera follows.
        const Vec3 p = worldCamera->WorldToScreenPoint(characterWorldTarget->shownPosition());
        return {p.x, p.y};
    }
    return ViewportToScreen(swordTapViewport);
}

void TutorialHandController::SetHandScreenPosition(Vec2 screenPosition, float scale, float alpha) {
    if (!canvas || !handUI) return;
    Vec2 local;
    // If the point cannot be converted, the hand falls back to the canvas's local origin plus the
    // offset.
    if (!canvas->ScreenPointToLocalPoint(screenPosition, local)) local = {};
    // The offset is added after the conversion, in canvas units, so it grows and shrinks with the
    // canvas.
    handUI->anchoredPosition = local + handOffset;
    handUI->transform().SetLocalScale({scale, scale, scale});
    if (handCanvasGroup) handCanvasGroup->alpha = alpha;
}
