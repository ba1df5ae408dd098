#pragma once
// A UI element's rectangle, laid out against its parent's rectangle in canvas units.
//
//   anchorMin / anchorMax   fractions of the parent rectangle the element is pinned to
//   pivot                   fraction of the element's own rectangle that is its origin
//   anchoredPosition        the pivot's offset from the anchor reference point (the anchors'
//                           span blended by the pivot)
//   sizeDelta               size beyond the anchors' span (the whole size when the anchors meet)
//
// The object's local scale (x, y) scales the element about its pivot; rotation is ignored, UI is
// axis-aligned. The parent is the nearest ancestor with a RectTransform or a Canvas; the canvas
// lays out in canvas units that its scale factor turns into screen pixels (origin bottom-left, as
// the input service reports pointers). An element under no canvas lays out against the screen at
// one unit per pixel.
#include "platform/Component.h"
#include "platform/Math.h"

// An axis-aligned rectangle: `min` is its bottom-left corner.
struct UiRect {
    Vec2 min;
    Vec2 size;
    constexpr Vec2 max() const { return min + size; }
    constexpr Vec2 center() const { return min + size * 0.5f; }
    constexpr bool Contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
    }
    constexpr bool operator==(const UiRect&) const = default;
};

// How an element's local coordinates map to screen pixels: screen = origin + scale * local.
struct UiSpace {
    Vec2 origin;
    Vec2 scale{1, 1};
    constexpr Vec2 ToScreen(Vec2 local) const {
        return {origin.x + scale.x * local.x, origin.y + scale.y * local.y};
    }
    UiRect ToScreen(const UiRect& local) const;
    // False when the mapping cannot be inverted (a zero scale).
    bool ToLocal(Vec2 screen, Vec2& local) const;
};

class RectTransform : public Component {
    SUNDOWN_COMPONENT(RectTransform)
public:
    ~RectTransform() override;

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    void Describe(Fields& f) override;

    // The rectangle in its own local space (the pivot at the origin), in canvas units.
    UiRect rect() const;
    // Local space to screen pixels, through the parent chain.
    UiSpace Space() const;
    UiRect ScreenRect() const;
    Vec2 ScreenPosition() const;  // the pivot, in screen pixels
    // A screen point in this rectangle's local space. False when the element is scaled to nothing.
    bool ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const;

    // Lays this element out inside a parent whose local rectangle and space are given.
    void Layout(const UiRect& parentRect, const UiSpace& parentSpace, UiRect& outRect,
                UiSpace& outSpace) const;
    // The local rectangle and space that `object`'s UI children lay out against.
    static void FrameOf(const SceneObject& object, UiRect& outRect, UiSpace& outSpace);
};
