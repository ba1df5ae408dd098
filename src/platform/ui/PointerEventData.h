#pragma once
// What the UI event system tells handlers about a pointer (the mouse's left button or one touch).
#include "platform/Math.h"

#include <cstdint>
#include <string>

class Camera;
class SceneObject;

// The UI object under a pointer.
struct RaycastResult {
    SceneObject* gameObject = nullptr;  // the topmost graphic's object, or null
    Camera* camera = nullptr;           // the event camera of its canvas (null on overlays)
    Vec2 screenPosition;
    // The world point under the pointer on the z = 0 plane, through the canvas's camera (through
    // the press camera when nothing is hit); without a camera, the screen position itself.
    Vec3 worldPosition;
    bool isValid() const { return gameObject != nullptr; }
    const std::string& name() const;  // the object's name; empty when nothing is hit
};

struct PointerEventData {
    static constexpr std::int64_t kMouseId = -1;  // touches carry their finger ids

    std::int64_t pointerId = kMouseId;
    bool isTouch = false;
    Vec2 position;       // pixels, origin bottom-left
    Vec2 delta;          // movement since the previous frame
    Vec2 pressPosition;  // where the current press began
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    SceneObject* pointerEnter = nullptr;  // deepest object the pointer is over
    SceneObject* pointerPress = nullptr;  // object that took the press
    SceneObject* pointerDrag = nullptr;   // object that takes drag events for the press
    bool eligibleForClick = false;
    bool dragging = false;

    // The camera that registered the current press.
    Camera* pressEventCamera() const { return pointerPressRaycast.camera; }
    bool IsPointerMoving() const { return delta.SqrLength() > 0; }
};
