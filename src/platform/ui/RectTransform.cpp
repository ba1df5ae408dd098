/*
 * Works out where a UI element lies by combining anchors, pivot and local scale into a local
 * rectangle and a mapping to screen pixels. FrameOf climbs recursively to a canvas or the root,
 * and Layout then runs for the RectTransforms on the way back down. Queries such as rect and Space
 * store no result, so a changed anchor shows at the next call and repeated calls repeat the climb.
 */
#include "platform/ui/RectTransform.h"

#include "platform/Fields.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

SUNDOWN_REGISTER_COMPONENT(RectTransform);

UiRect UiSpace::ToScreen(const UiRect& local) const {
    Vec2 a = ToScreen(local.min), b = ToScreen(local.max());
    // A negative scale mirrors the rectangle; keep min at the bottom-left.
    Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)}, hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    return {lo, hi - lo};
}

bool UiSpace::ToLocal(Vec2 screen, Vec2& local) const {
    // A zero scale would mean dividing by zero; on false, local is left unwritten.
    if (scale.x == 0 || scale.y == 0 || !Mathf::IsFinite(scale) || !Mathf::IsFinite(screen)) return false;
    local = {(screen.x - origin.x) / scale.x, (screen.y - origin.y) / scale.y};
    return true;
}

RectTransform::~RectTransform() {
    if (EventSystem* events = EventSystem::Current()) events->Forget(&gameObject());
}

void RectTransform::Describe(Fields& f) {
    f("anchorMin", anchorMin)("anchorMax", anchorMax)("pivot", pivot);
    f("anchoredPosition", anchoredPosition)("sizeDelta", sizeDelta);
    // Where it lands on screen (pixels, origin bottom-left): what a scripted pointer aims at.
    const UiRect screen = ScreenRect();
    f.Property("screenMin", screen.min).Property("screenSize", screen.size);
}

void RectTransform::Layout(const UiRect& parentRect, const UiSpace& parentSpace, UiRect& outRect,
                           UiSpace& outSpace) const {
    // With a parent rectangle of min (-200, -100) and size (400, 200), anchors that are both 0.5
    // meet at (0, 0).
    const Vec2 lo{parentRect.min.x + parentRect.size.x * anchorMin.x,
                  parentRect.min.y + parentRect.size.y * anchorMin.y};
    const Vec2 hi{parentRect.min.x + parentRect.size.x * anchorMax.x,
                  parentRect.min.y + parentRect.size.y * anchorMax.y};
    // Anchors 0 to 1 across a parent width of 400 with a sizeDelta.x of -20 give a width of 380.
    const Vec2 size = hi - lo + sizeDelta;
    const Vec2 reference{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
    const Vec3 scale = transform().localScale();
    outRect = {{-size.x * pivot.x, -size.y * pivot.y}, size};
    // The pivot is placed through the parent's mapping alone; the element's own scale enters only
    // the outgoing scale, so scaling leaves the pivot where it is.
    outSpace = {parentSpace.ToScreen(reference + anchoredPosition),
                {parentSpace.scale.x * scale.x, parentSpace.scale.y * scale.y}};
}

void RectTransform::FrameOf(const SceneObject& object, UiRect& outRect, UiSpace& outSpace) {
    // Tested before RectTransform, so an object with both takes the canvas's frame and the climb
    // ends here.
    if (const Canvas* c = object.GetComponent<Canvas>()) {
        outRect = c->rect();
        outSpace = c->Space();
        return;
    }
    const SceneObject* parent = object.parent();
    if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
        UiRect parentRect;
        UiSpace parentSpace;
        if (parent) {
            FrameOf(*parent, parentRect, parentSpace);
        } else {
            parentRect = {{}, Canvas::ScreenSize()};
            parentSpace = {};
        }
        rt->Layout(parentRect, parentSpace, outRect, outSpace);
        return;
    }
    // An object with neither component passes its parent's frame through, so its own local scale
    // does not affect UI children.
    if (parent) {
        FrameOf(*parent, outRect, outSpace);
    } else {
        outRect = {{}, Canvas::ScreenSize()};
        outSpace = {};
    }
}

UiRect RectTransform::rect() const {
    UiRect r;
    UiSpace s;
    FrameOf(gameObject(), r, s);
    return r;
}

UiSpace RectTransform::Space() const {
    UiRect r;
    UiSpace s;
    FrameOf(gameObject(), r, s);
    return s;
}

UiRect RectTransform::ScreenRect() const {
    UiRect r;
    UiSpace s;
    FrameOf(gameObject(), r, s);
    return s.ToScreen(r);
}

Vec2 RectTransform::ScreenPosition() const { return Space().origin; }

bool RectTransform::ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const {
    return Space().ToLocal(screen, local);
}
