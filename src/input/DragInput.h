#pragma once
// The drag panel: a screen-covering UI panel that turns one pointer's press, hold, movement and
// release into gestures, published through static events so listeners need no reference to it:
//   a tap (short press, little movement)      OnSwipe(Tap), after OnDragEvent(false)
//   a quick swipe in one of four directions   OnSwipe(direction)
//   an aiming drag (a press held past holdTime) OnDragEvent(true) ... OnDragEvent(false), with the
//     drag line drawn from the press point to the pointer and the aim offered by
//     GetNormalizedDirection / GetDistance
// The aim is measured between the two marker objects, which follow the world points under the
// pointer, so it is in world units; the panel must sit on a canvas whose raycasts report world
// points (a camera canvas). It has no frame update of its own: its owner calls InputLoop once a
// frame. Swipe distances are screen pixels; the hold and swipe clocks run on scaled time.
#include "input/SwipeDirection.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/ui/PointerHandlers.h"

class LineRenderer;
class RectTransform;

class DragInput : public Component,
                  public IPointerDownHandler,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IEndDragHandler,
                  public IPointerUpHandler,
                  public IPointerExitHandler {
    SUNDOWN_COMPONENT(DragInput)
public:
    // The button a press may slide onto without ending (jumping while aiming).
    static constexpr std::string_view kJumpButtonName = "JumpBtn";

    LineRenderer* inputLine = nullptr;  // shown only during an aiming drag
    float minimumDistance = 100;        // pixels of accumulated movement that make a swipe
    float maximumTime = 0.125f;         // seconds after the begin-drag to reach minimumDistance
    float holdTime = 0.3f;              // seconds; a longer press becomes an aiming drag
    float maximumRange = 90;            // degrees, 0..360: width of each direction's sector

private:
    RectTransform* cachedRectTransform = nullptr;
    float dragTime = 0;         // since the last begin-drag, while `dragging`
    float currentHoldTime = 0;  // since the press, while `isHolding`
    Vec2 dragDelta;             // pixels moved since the last begin-drag
    bool dragEnd = true;        // no press in progress
    bool dragging = false;      // a swipe is still being looked for
    bool isHolding = false;     // pressed and not yet aiming

public:
    Transform* startPosition = nullptr;  // marker at the world point where the press began
    Transform* endPosition = nullptr;    // marker at the world point under the pointer

    static inline Event<DragInput*> OnInit;
    static inline Event<bool> OnDragEvent;
    static inline Event<SwipeDirection> OnSwipe;

    void InputLoop();
    // From the pointer marker back to the press marker (a slingshot's pull), normalised; zero when
    // the markers (nearly) coincide.
    Vec3 GetNormalizedDirection() const;
    float GetDistance() const;  // between the markers, in x and y
    // Hides the drag line for true, shows it for false. For content bindings.
    void DisableDrag(bool result);

    void Start() override;
    void Describe(Fields& f) override;

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnBeginDrag(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    void OnEndDrag(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerExit(const PointerEventData& eventData) override;

private:
    void EndDrag(const PointerEventData& eventData);
    void UpdateLine();
    void GesturesCheck();
    bool CheckSwipe(float swipeAngle, float targetAngle);
    void ShowLine(bool on);
    static void MoveTo(Transform* marker, Vec3 world);
};
