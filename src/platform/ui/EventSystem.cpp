/*
 * Turns one frame of mouse and touch input into pointer notifications for UI objects. PollInput
 * gathers the pointers, and Process takes each through a fixed sequence in a slot of its own:
 * raycast, hover, press, drag, release. The slot's PointerEventData carries the state between
 * these steps and between frames, and is what the handlers receive. Handlers are found by climbing
 * from the hit object to its canvas. Forget clears objects from the slots, where null means there
 * is nobody to notify.
 */
#include "platform/ui/EventSystem.h"

#include "platform/Input.h"
#include "platform/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandlers.h"

namespace {

// The chain the event system searches ends at the canvas: nothing above it is UI.
SceneObject* UiParent(const SceneObject* o) { return o->GetComponent<Canvas>() ? nullptr : o->parent(); }

template <typename H>
bool Handles(const SceneObject& o) {
    for (const auto& c : o.components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// The search starts with the object itself, so a hit on a label inside a button finds the button
// when the label has no such handler.
template <typename H>
SceneObject* HandlerFor(SceneObject* o) {
    for (; o; o = UiParent(o))
        if (Handles<H>(*o)) return o;
    return nullptr;
}

// Calls every enabled component of `o` that implements H; a handler may add components meanwhile.
template <typename H>
void Execute(SceneObject* o, void (H::*method)(const PointerEventData&), const PointerEventData& data) {
    if (!o) return;
    const auto& comps = o->components();
    // Indexing and rereading size() survive the vector growing during a call, where an iterator
    // would not.
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (H* h = dynamic_cast<H*>(c)) (h->*method)(data);
    }
}

bool IsRaycastTarget(const SceneObject& o) {
    for (const auto& c : o.components()) {
        const auto* g = dynamic_cast<const Graphic*>(c.get());
        if (g && g->enabled() && g->raycastTarget) return true;
    }
    return false;
}

bool InChain(const SceneObject* o, const SceneObject* of) {
    for (; of; of = UiParent(of))
        if (of == o) return true;
    return false;
}

// Null when the chains share nothing, as on separate canvases, or when either object is null;
// Hover then walks both chains to their ends.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
    for (; a; a = UiParent(a))
        if (InChain(a, b)) return a;
    return nullptr;
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
    polled_.reserve(kMaxPointers);
    canvases_.reserve(8);
}

EventSystem::~EventSystem() = default;

EventSystem* EventSystem::Current() {
    Engine* engine = Engine::Current();
    return engine ? engine->FindModule<EventSystem>() : nullptr;
}

void EventSystem::PollInput() {
    const Input* input = engine_.FindModule<Input>();
    if (!input) return;
    polled_.clear();
    PointerInput mouse;
    mouse.position = input->mousePosition();
    mouse.held = input->MouseHeld(0);
    mouse.pressed = input->MousePressed(0);
    mouse.released = input->MouseReleased(0);
    // Until the mouse first moves or clicks its position means nothing (and a touch-only device
    // never has one), so it hovers over nothing.
    if (!mouseSeen_) {
        mouseSeen_ = mouse.held || mouse.pressed || mouse.released || mouse.position != Vec2{};
    }
    if (mouseSeen_) polled_.push_back(mouse);
    for (int i = 0; i < input->touchCount() && polled_.size() < kMaxPointers; ++i) {
        const Touch t = input->TouchAt(i);
        PointerInput p;
        p.id = t.fingerId;
        p.touch = true;
        p.position = t.position;
        p.pressed = t.phase == TouchPhase::Began;
        p.released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        p.held = !p.released;
        polled_.push_back(p);
    }
    Process(polled_);
}

// Finds the pointer's slot or claims the first free one; null when all are taken, and Process then
// skips that pointer. The touch flag is part of the key, so a finger and the mouse stay apart even
// with equal ids.
EventSystem::PointerState* EventSystem::Slot(std::int64_t id, bool touch) {
    PointerState* free = nullptr;
    for (PointerState& p : pointers_) {
        if (p.used && p.data.pointerId == id && p.data.isTouch == touch) return &p;
        if (!p.used && !free) free = &p;
    }
    if (!free) return nullptr;
    *free = PointerState{};
    free->used = true;
    free->data.pointerId = id;
    free->data.isTouch = touch;
    return free;
}

void EventSystem::Process(std::span<const PointerInput> pointers) {
    for (PointerState& p : pointers_) p.seen = false;
    for (const PointerInput& in : pointers) {
        PointerState* slot = Slot(in.id, in.touch);
        if (!slot) continue;
        PointerState& p = *slot;
        PointerEventData& d = p.data;
        if (in.touch && !p.held && !in.pressed) {
            p = PointerState{};  // a touch whose press was never seen
            continue;
        }
        // A new pointer has no earlier position to measure from, and a press starts afresh, so
        // neither counts as movement.
        d.delta = (p.fresh || in.pressed) ? Vec2{} : in.position - d.position;
        p.fresh = false;
        p.seen = true;
        d.position = in.position;
        d.pointerCurrentRaycast = Raycast(in.position);
        // A held pointer that has left the UI still gets world points through the camera of its
        // press, so a drag goes on in the same coordinates.
        if (!d.pointerCurrentRaycast.isValid() && p.held)
            d.pointerCurrentRaycast.worldPosition = WorldPointAt(d.pressEventCamera(), in.position);

        if (in.pressed && p.held) Release(p);  // a release we never saw
        // Hover runs before Press, so enter reaches an object before down does.
        Hover(p, d.pointerCurrentRaycast.gameObject);
        if (in.pressed) Press(p);
        if (p.held) Drag(p);
        // A press and release within one frame arrives with in.held false; Press has just set
        // p.held, so up and a possible click still follow in this frame.
        if (p.held && (in.released || !in.held)) Release(p);
        if (in.touch && !p.held) p = PointerState{};
    }
    // Touches that are no longer reported were lifted where they were last seen.
    for (PointerState& p : pointers_) {
        // The mouse keeps its slot even in a frame that does not report it.
        if (!p.used || p.seen || !p.data.isTouch) continue;
        if (p.held) Release(p);
        p = PointerState{};
    }
}

void EventSystem::Press(PointerState& p) {
    PointerEventData& d = p.data;
    p.held = true;
    d.eligibleForClick = true;
    d.dragging = false;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    SceneObject* target = d.pointerCurrentRaycast.gameObject;
    SceneObject* down = HandlerFor<IPointerDownHandler>(target);
    Execute<IPointerDownHandler>(down, &IPointerDownHandler::OnPointerDown, d);
    // An object that handles only clicks still becomes the pressed one, so Release can match it.
    // When a down handler is found, only that object can get the click.
    d.pointerPress = down ? down : HandlerFor<IPointerClickHandler>(target);
    d.pointerDrag = HandlerFor<IDragHandler>(target);
}

void EventSystem::Drag(PointerState& p) {
    PointerEventData& d = p.data;
    if (!d.IsPointerMoving() || !d.pointerDrag) return;
    // Compared as squares to avoid a root: 6 pixels across and 8 up give 36 + 64 = 100, which just
    // starts a drag.
    if (!d.dragging && (d.position - d.pressPosition).SqrLength() >= kDragThreshold * kDragThreshold) {
        Execute<IBeginDragHandler>(d.pointerDrag, &IBeginDragHandler::OnBeginDrag, d);
        d.dragging = true;
    }
    // pointerDrag is tested again because Forget may have cleared it during the begin handler.
    if (!d.dragging || !d.pointerDrag) return;
    if (d.pointerPress != d.pointerDrag) {
        // Dragging something else than what took the press: the press is over.
        Execute<IPointerUpHandler>(d.pointerPress, &IPointerUpHandler::OnPointerUp, d);
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
    }
    Execute<IDragHandler>(d.pointerDrag, &IDragHandler::OnDrag, d);
}

void EventSystem::Release(PointerState& p) {
    PointerEventData& d = p.data;
    p.held = false;
    Execute<IPointerUpHandler>(d.pointerPress, &IPointerUpHandler::OnPointerUp, d);
    SceneObject* clicked = HandlerFor<IPointerClickHandler>(d.pointerCurrentRaycast.gameObject);
    // A click needs the release to resolve to the same object as the press. pointerPress is tested
    // for null first, since both sides are null when neither met a handler, or when Forget cleared
    // it during the up call.
    if (d.pointerPress && d.pointerPress == clicked && d.eligibleForClick)
        Execute<IPointerClickHandler>(d.pointerPress, &IPointerClickHandler::OnPointerClick, d);
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    if (d.pointerDrag && d.dragging) Execute<IEndDragHandler>(d.pointerDrag, &IEndDragHandler::OnEndDrag, d);
    d.dragging = false;
    d.pointerDrag = nullptr;
    // A lifted finger leaves everything it was over; the mouse stays where it is.
    if (d.isTouch) Hover(p, nullptr);
}

void EventSystem::Hover(PointerState& p, SceneObject* target) {
    PointerEventData& d = p.data;
    SceneObject* old = d.pointerEnter;
    if (old == target) return;
    // Moving from button A to button B in one panel sends exit to A and enter to B; the panel,
    // their common parent, gets neither.
    SceneObject* common = CommonRoot(old, target);
    for (SceneObject* o = old; o && o != common; o = UiParent(o))
        Execute<IPointerExitHandler>(o, &IPointerExitHandler::OnPointerExit, d);
    // Set between the two loops, so exit handlers still see the old object in pointerEnter and
    // enter handlers see the new one.
    d.pointerEnter = target;
    for (SceneObject* o = target; o && o != common; o = UiParent(o))
        Execute<IPointerEnterHandler>(o, &IPointerEnterHandler::OnPointerEnter, d);
}

RaycastResult EventSystem::Raycast(Vec2 screen) const {
    RaycastResult result;
    result.screenPosition = screen;
    result.worldPosition = WorldPointAt(nullptr, screen);
    Canvas::InDrawOrder(canvases_);
    // Canvases are tried front to back, but Walk goes back to front within one, so a later match
    // overwrites an earlier one and the topmost remains.
    for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
        const Canvas* canvas = *it;
        SceneObject* hit = nullptr;
        canvas->Walk([&](const UiNode& node) {
            if (node.blocksRaycasts && node.screenRect.Contains(screen) && IsRaycastTarget(*node.object))
                hit = node.object;
        });
        if (!hit) continue;
        result.gameObject = hit;
        result.camera = canvas->EventCamera();
        result.worldPosition = WorldPointAt(result.camera, screen);
        break;
    }
    return result;
}

// A camera at z = -10 passes a depth of 10; z is then set to 0 so that rounding cannot leave the
// point off the plane.
Vec3 EventSystem::WorldPointAt(const Camera* camera, Vec2 screen) {
    if (!camera) return {screen.x, screen.y, 0};
    // As far along the view axis as the camera stands in front of the z = 0 plane.
    Vec3 world = camera->ScreenToWorldPoint({screen.x, screen.y, -camera->transform().position().z});
    world.z = 0;
    return world;
}

const PointerEventData* EventSystem::Pointer(std::int64_t id) const {
    for (const PointerState& p : pointers_)
        if (p.used && p.data.pointerId == id) return &p.data;
    return nullptr;
}

// Only the references go: a held pointer stays held, and later steps pass over the null entries,
// so a forgotten drag target gets no end notification.
void EventSystem::Forget(const SceneObject* object) {
    for (PointerState& p : pointers_) {
        PointerEventData& d = p.data;
        if (d.pointerEnter == object) d.pointerEnter = nullptr;
        if (d.pointerPress == object) d.pointerPress = nullptr;
        if (d.pointerDrag == object) d.pointerDrag = nullptr;
        if (d.pointerCurrentRaycast.gameObject == object) d.pointerCurrentRaycast.gameObject = nullptr;
        if (d.pointerPressRaycast.gameObject == object) d.pointerPressRaycast.gameObject = nullptr;
    }
}
