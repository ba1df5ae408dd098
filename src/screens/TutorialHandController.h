#pragma once
// The tutorial hand: an animated hand on a canvas mimes the bow's press-drag-release, then, once the
// player has dragged far enough, a tap for the sword; the next press and release completes it. It
// reads the raw pointer (first touch, else the left mouse button) beside the game's own input and
// consumes nothing; the hand's image lets touches through. It runs on unscaled time, so it keeps
// animating while the game is paused. With playOnlyOnce, completion is kept in the preference store.
#include "platform/AuthoredEvent.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "screens/TutorialStep.h"

#include <string>

class Camera;
class Canvas;
class CanvasGroup;
class RectTransform;
class SceneObject;
class Transform;

class TutorialHandController : public Component {
    SUNDOWN_COMPONENT(TutorialHandController)
public:
    Canvas* canvas = nullptr;
    RectTransform* handUI = nullptr;
    Camera* worldCamera = nullptr;
    SceneObject* tutorialTextObject = nullptr;
    std::string arrowTutorialText = "Hold and drag to aim the bow\nRelease to shoot the arrow";
    std::string swordTutorialText = "Tap to attack with sword";
    RectTransform* arrowDragStartUI = nullptr;
    RectTransform* arrowDragEndUI = nullptr;
    RectTransform* swordTapUI = nullptr;
    Transform* characterWorldTarget = nullptr;
    Vec2 arrowStartViewport{0.7f, 0.55f};
    Vec2 arrowEndViewport{0.45f, 0.35f};
    Vec2 swordTapViewport{0.5f, 0.4f};
    Vec2 handOffset{35, -35};
    float normalScale = 1;
    float pressedScale = 0.82f;
    float holdTime = 0.35f;
    float dragTime = 0.85f;
    float releasePauseTime = 0.45f;
    float tapDownTime = 0.22f;
    float tapUpTime = 0.22f;
    float tapPauseTime = 0.45f;
    float minimumDragPixels = 60;
    bool playOnlyOnce = false;
    std::string tutorialSaveKey = "ArrowSwordTutorialDone";
    AuthoredEvent onSwordTouch;

private:
    CanvasGroup* handCanvasGroup = nullptr;
    TutorialStep currentStep = TutorialStep::ArrowDrag;
    float timer = 0;
    bool pointerWasDown = false;
    Vec2 pointerStartPosition;
    Component* cachedTextComponent = nullptr;
    std::string* cachedTextProperty = nullptr;  // the "text" field of that component
    // The gesture's ends and the message's position gestureDrop_ was worked out for.
    Vec2 dropStart_{-1, -1}, dropEnd_{-1, -1}, dropMessageAt_;
    float gestureDrop_ = 0;

public:
    TutorialStep CurrentStep() const { return currentStep; }
    float Timer() const { return timer; }

    void StartTutorial();
    void SkipTutorial();
    void ResetTutorialSave();

    static float Smooth01(float x);

    void Awake() override;
    void Start() override;
    void Update() override;
    void Describe(Fields& f) override;

private:
    struct Pointer {
        bool began = false, ended = false, down = false;
        Vec2 position;
    };
    static Pointer GetPointerInput();
    void HandleInput(const Pointer& pointer);
    void CompleteTutorial();
    void GoToSwordTutorial();
    void ShowHand();
    void HideHand();
    void SetTutorialText(const std::string& message);
    void HideTutorialText();
    void CacheTutorialText();
    void AnimateArrowDrag();
    void AnimateSwordTap();
    Vec2 ArrowStartScreen() const;
    Vec2 ArrowEndScreen() const;
    Vec2 SwordTapScreen() const;
    // How far the drag's gesture must go down so the hand, at its largest, stays kMessageGap canvas
    // units under the message (which a narrow screen stacks lower, over the gesture's usual place).
    float DropUnderMessage(const RectTransform* message, Vec2 start, Vec2 end) const;
    static constexpr float kMessageGap = 8;
    static Vec2 ViewportToScreen(Vec2 viewport);
    void SetHandScreenPosition(Vec2 screenPosition, float scale, float alpha);
};
