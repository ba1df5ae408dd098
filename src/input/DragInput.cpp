/*
 * Reads one pointer gesture on a panel as a tap, a swipe or a held draw. Pointer callbacks record
 * the markers, the summed movement and the state flags, while InputLoop, called by the owner once
 * a frame, advances the clocks and raises the hold and swipe events. `isHolding` and `dragging`
 * run side by side: the first waits for the hold time, the second for a swipe. EndDrag closes the
 * gesture and decides whether it was a tap.
 */
#include "input/DragInput.h"

#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

SUNDOWN_REGISTER_COMPONENT(DragInput);

void DragInput::Describe(Fields& f) {
    f("inputLine", inputLine)("minimumDistance", minimumDistance)("maximumTime", maximumTime);
    f("holdTime", holdTime)("maximumRange", maximumRange);
    f("cachedRectTransform", cachedRectTransform, FieldUse::State)("dragTime", dragTime, FieldUse::State);
    f("currentHoldTime", currentHoldTime, FieldUse::State)("dragDelta", dragDelta, FieldUse::State);
    f("dragEnd", dragEnd, FieldUse::State)("dragging", dragging, FieldUse::State);
    f("isHolding", isHolding, FieldUse::State);
    f("startPosition", startPosition)("endPosition", endPosition);
    f.Operation<bool>("DisableDrag", [this](bool result) { DisableDrag(result); });
}

void DragInput::Start() {
    if (!inputLine) Log::Warning("Please assign Input Line", &gameObject());
    if (!startPosition) Log::Warning("Please assign Start Position", &gameObject());
    if (!endPosition) Log::Warning("Please assign End Position", &gameObject());
    cachedRectTransform = gameObject().GetComponent<RectTransform>();
    isHolding = false;
    ShowLine(false);
    dragEnd = true;
    dragging = false;
    // Raised last, so a listener that receives the panel finds its state already set.
    OnInit.Raise(this);
}

void DragInput::OnPointerDown(const PointerEventData& eventData) {
    MoveTo(startPosition, eventData.pointerCurrentRaycast.worldPosition);
    // Both markers start on the same point, so distance and direction are zero until the pointer
    // moves.
    if (startPosition) MoveTo(endPosition, startPosition->position());
    currentHoldTime = 0;
    isHolding = true;
    dragEnd = false;
}

void DragInput::OnBeginDrag(const PointerEventData& eventData) {
    // The panel's canvas lays out in screen pixels, so the conversion needs no camera.
    Vec2 local;
    // The converted point is not used; the call serves as a test, and when it fails no swipe is
    // tracked for this drag.
    if (!cachedRectTransform || !cachedRectTransform->ScreenPointToLocalPoint(eventData.position, local))
        return;
    dragTime = 0;
    dragging = true;
    dragDelta = {};
}

void DragInput::OnDrag(const PointerEventData& eventData) {
    // The marker follows the pointer even after `dragging` has been cleared, because the aim
    // outlasts swipe detection.
    MoveTo(endPosition, eventData.pointerCurrentRaycast.worldPosition);
    if (dragging) dragDelta += eventData.delta;
}

void DragInput::OnEndDrag(const PointerEventData&) { dragging = false; }

void DragInput::OnPointerUp(const PointerEventData& eventData) {
    // Leaving the panel may have ended the gesture already; the flag keeps the release from ending
    // it a second time.
    if (!dragEnd) EndDrag(eventData);
}

void DragInput::OnPointerExit(const PointerEventData& eventData) {
    if (dragEnd) return;
    const RaycastResult& over = eventData.pointerCurrentRaycast;
    // Sliding onto the jump button keeps the draw alive, so the gesture goes on while the pointer
    // is over it.
    if (over.isValid() && over.name() == kJumpButtonName) return;
    EndDrag(eventData);
}

void DragInput::EndDrag(const PointerEventData& eventData) {
    dragEnd = true;
    isHolding = false;
    ShowLine(false);
    // Raised before the end marker's last move below, so listeners see the markers where the last
    // drag event left them.
    OnDragEvent.Raise(false);
    // Tested before the two resets below. A press that became a hold has a time above holdTime and
    // so cannot also be a tap.
    if (currentHoldTime < holdTime && dragDelta.Length() < minimumDistance)
        OnSwipe.Raise(SwipeDirection::Tap);
    currentHoldTime = 0;
    dragDelta = {};
    MoveTo(endPosition, eventData.pointerCurrentRaycast.worldPosition);
}

void DragInput::InputLoop() {
    UpdateLine();
    GesturesCheck();
    if (!isHolding) return;
    currentHoldTime += Time::deltaTime();
    if (currentHoldTime > holdTime) {
        // Clearing the flag makes the hold fire once per press and freezes currentHoldTime above
        // holdTime for EndDrag's tap test.
        isHolding = false;
        ShowLine(true);
        OnDragEvent.Raise(true);
    }
}

void DragInput::UpdateLine() {
    if (!inputLine || !inputLine->enabled() || !startPosition || !endPosition) return;
    inputLine->SetPositionCount(1);
    inputLine->SetPosition(0, startPosition->position());
    inputLine->SetPositionCount(2);
    inputLine->SetPosition(1, endPosition->position());
}

void DragInput::GesturesCheck() {
    if (!dragging) return;
    dragTime += Time::deltaTime();
    if (dragTime > maximumTime) return;  // too slow: no swipe until the next begin-drag
    if (dragDelta.Length() < minimumDistance) return;
    // Clockwise from screen-up: 0 up, 90 right, +-180 down, -90 left.
    const float swipeAngle = std::atan2(dragDelta.x, dragDelta.y) * 57.29578f;
    if (CheckSwipe(swipeAngle, 0)) OnSwipe.Raise(SwipeDirection::Up);
    else if (CheckSwipe(swipeAngle, 180)) OnSwipe.Raise(SwipeDirection::Down);
    else if (CheckSwipe(swipeAngle, 90)) OnSwipe.Raise(SwipeDirection::Right);
    else if (CheckSwipe(swipeAngle, 270)) OnSwipe.Raise(SwipeDirection::Left);
    else dragging = false;  // between sectors: dropped
}

bool DragInput::CheckSwipe(float swipeAngle, float targetAngle) {
    float t = targetAngle - swipeAngle;
    // Brings the difference into 0 to 360, and the next line into -180 to 180. An angle of -90
    // against target 270 gives 360, which wraps to 0, a perfect left.
    t = Mathf::Clamp(t - std::floor(t / 360) * 360, 0.0f, 360.0f);
    if (t > 180) t -= 360;
    // maximumRange is the full width of a sector, half on each side. With 90, an angle of exactly
    // 45 misses Up (2 * -45 is not above -90) but matches Right, so neighbours do not both claim
    // an edge.
    if (!(-maximumRange < 2 * t && 2 * t <= maximumRange)) return false;
    // A match ends tracking, so one begin-drag yields at most one swipe.
    dragging = false;
    return true;
}

Vec3 DragInput::GetNormalizedDirection() const {
    if (!startPosition || !endPosition) return {};
    // Points from the end marker back to the start, like a drawn bow: start (0, 0) and end (-2, 0)
    // aim along (1, 0).
    const Vec3 d = startPosition->position() - endPosition->position();
    const float length = d.Length();
    // Markers that coincide give a zero vector instead of a division by zero.
    return length > 0.00001f ? d / length : Vec3{};
}

float DragInput::GetDistance() const {
    if (!startPosition || !endPosition) return 0;
    // Depth is left out here, though the direction above includes it; the length has no upper
    // limit.
    return Vec2::Distance(startPosition->position().xy(), endPosition->position().xy());
}

// The flag is inverted: true hides the line and false shows it. The gesture state is left as it
// is.
void DragInput::DisableDrag(bool result) { ShowLine(!result); }

void DragInput::ShowLine(bool on) {
    if (inputLine) inputLine->SetEnabled(on);
}

void DragInput::MoveTo(Transform* marker, Vec3 world) {
    if (marker) marker->SetPosition(world);
}
