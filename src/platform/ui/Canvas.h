#pragma once
// The root of a UI tree. Its rectangle is the whole screen; its children lay out in canvas units,
// which fit the screen to the reference resolution: the scale factor blends the width and height
// ratios (in log space) by matchWidthOrHeight, 0 matching width and 1 height. A reference resolution
// of zero keeps one unit per pixel. On a screen whose shape would leave the canvas fewer units
// across or up than minimumSize (a very wide or very tall screen), the scale factor is lowered until
// it spans that many, so a layout made for that room fits; 0 leaves that direction free. The
// canvas's local origin is the screen's centre.
//
// Screen-space overlay canvases draw over the world and have no event camera; screen-space camera
// canvases are tied to `worldCamera`, which pointer events report as their camera and which turns
// pointer positions into world points on the z = 0 plane. Both lay out in screen pixels.
//
// Drawing order: camera canvases first, then overlays, each by sortingOrder, ties by the order they
// were enabled; within a canvas, parents before children and siblings in order. Pointers hit the
// reverse of that order.
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

#include <vector>

class Camera;

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
template <>
struct EnumNames<CanvasRenderMode> {
    static constexpr std::string_view names[] = {"ScreenSpaceOverlay", "ScreenSpaceCamera"};
};

// One element met while walking a canvas: where it is on screen and what its canvas groups allow.
struct UiNode {
    SceneObject* object = nullptr;
    RectTransform* rectTransform = nullptr;  // null for the canvas's own object when it has none
    UiRect screenRect;                       // pixels, origin bottom-left
    UiSpace space;                           // its local space to screen pixels
    float alpha = 1;                         // product of the canvas groups above and on it
    bool interactable = true;
    bool blocksRaycasts = true;
};

class Canvas : public Component {
    SUNDOWN_COMPONENT(Canvas)
public:
    ~Canvas() override;

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Camera* worldCamera = nullptr;
    int sortingOrder = 0;
    Vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    Vec2 minimumSize;

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // The camera pointer events on this canvas report: worldCamera for a camera canvas, else none.
    Camera* EventCamera() const;
    float ScaleFactor() const;
    UiRect rect() const;    // the canvas rectangle in its local space, canvas units
    UiSpace Space() const;  // canvas units to screen pixels
    bool ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const { return Space().ToLocal(screen, local); }

    // The screen size the UI lays out against: the one the cameras draw to.
    static Vec2 ScreenSize();
    // Enabled canvases in drawing order; `out` is cleared first.
    static void InDrawOrder(std::vector<Canvas*>& out);

    // Visits the canvas's object and every active element below it that has a RectTransform, in
    // drawing order, with its screen rectangle and canvas-group state. An object without a
    // RectTransform ends the walk down its branch. No allocation.
    template <typename Fn>
    void Walk(Fn&& fn) const {
        UiNode root;
        root.object = &gameObject();
        root.rectTransform = gameObject().GetComponent<RectTransform>();
        root.space = Space();
        root.screenRect = root.space.ToScreen(rect());
        ApplyGroup(root);
        WalkFrom(root, rect(), fn);
    }

private:
    static void ApplyGroup(UiNode& node);
    template <typename Fn>
    static void WalkFrom(const UiNode& node, const UiRect& localRect, Fn& fn) {
        fn(static_cast<const UiNode&>(node));
        for (Transform* t : node.object->transform().children()) {
            SceneObject& child = t->gameObject();
            if (!child.activeSelf()) continue;
            RectTransform* rt = child.GetComponent<RectTransform>();
            if (!rt) continue;
            UiNode next = node;
            next.object = &child;
            next.rectTransform = rt;
            UiRect childRect;
            rt->Layout(localRect, node.space, childRect, next.space);
            next.screenRect = next.space.ToScreen(childRect);
            ApplyGroup(next);
            WalkFrom(next, childRect, fn);
        }
    }

    std::uint64_t enabledOrder_ = 0;
};
