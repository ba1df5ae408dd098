#pragma once
// The UI event system: each frame it routes every pointer (the mouse's left button and each touch)
// to the UI and delivers the pointer notifications (see PointerHandlers.h) to the elements it meets.
// Add it to the engine after the input service; its PollInput reads the service's pointers of the
// frame, so the notifications come before the frame's fixed steps.
//
// Per pointer and frame: the topmost raycast target under it (Graphic.h) is the object under the
// pointer; on a press the receiving objects for down, click and drag are found from there; enter
// and exit follow the object under the pointer; a drag begins once the pointer has moved
// kDragThreshold pixels from the press; release sends up, click, end drag and, for a touch, exit.
// Objects are only looked for up to their canvas. An element destroyed while a pointer holds it is
// simply forgotten.
#include "platform/Engine.h"
#include "platform/ui/PointerEventData.h"

#include <span>
#include <vector>

class Canvas;

class EventSystem : public EngineModule {
public:
    static constexpr float kDragThreshold = 10;  // pixels
    static constexpr int kMaxPointers = 11;      // the mouse and ten touches

    // One pointer's input for a frame.
    struct PointerInput {
        std::int64_t id = PointerEventData::kMouseId;
        bool touch = false;
        Vec2 position;
        bool held = false;      // down at the end of the frame
        bool pressed = false;   // went down this frame
        bool released = false;  // went up this frame (with `pressed`: a press within the frame)
    };

    explicit EventSystem(Engine& engine);
    ~EventSystem() override;

    // The event system of the current engine, or null.
    static EventSystem* Current();

    // Reads the input service: the mouse's left button and every touch.
    void PollInput() override;
    // Processes one frame of pointer input. A touch exists only while it is reported; one that is no
    // longer reported counts as lifted. The mouse stays to hover.
    void Process(std::span<const PointerInput> pointers);

    // The topmost raycast target under a screen point, with the world point under it.
    RaycastResult Raycast(Vec2 screen) const;
    // The world point under `screen` on the z = 0 plane seen through `camera` (the screen point
    // itself without one).
    static Vec3 WorldPointAt(const Camera* camera, Vec2 screen);

    // The pointer's data while it exists, else null.
    const PointerEventData* Pointer(std::int64_t id) const;

    // Called when a UI object goes away, so no pointer keeps it.
    void Forget(const SceneObject* object);

private:
    struct PointerState {
        PointerEventData data;
        bool held = false;
        bool seen = false;  // reported this frame
        bool used = false;  // the slot belongs to a pointer
        bool fresh = true;  // not processed yet: no movement to report
    };

    PointerState* Slot(std::int64_t id, bool touch);
    void Press(PointerState& p);
    void Release(PointerState& p);
    void Drag(PointerState& p);
    void Hover(PointerState& p, SceneObject* target);

    Engine& engine_;
    PointerState pointers_[kMaxPointers];
    std::vector<PointerInput> polled_;
    bool mouseSeen_ = false;
    mutable std::vector<Canvas*> canvases_;
};
