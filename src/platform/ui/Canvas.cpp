/*
 * Keeps a list of the enabled canvases and works out how a canvas maps its units to screen pixels.
 * OnEnable and OnDisable maintain the list, and InDrawOrder sorts a copy of it. rect() and Space()
 * both derive from ScaleFactor on each call, so they follow the current screen size and agree with
 * each other.
 */
#include "platform/ui/Canvas.h"

#include "platform/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

SUNDOWN_REGISTER_COMPONENT(Canvas);

namespace {
std::vector<Canvas*> g_enabled;
std::uint64_t g_enableCount = 0;
}  // namespace

Canvas::~Canvas() {
    // Does nothing when OnDisable has already removed it; a pointer left in the list would dangle.
    std::erase(g_enabled, this);
    if (EventSystem* events = EventSystem::Current()) events->Forget(&gameObject());
}

void Canvas::Describe(Fields& f) {
    f("renderMode", renderMode)("worldCamera", worldCamera)("sortingOrder", sortingOrder);
    f("referenceResolution", referenceResolution)("matchWidthOrHeight", matchWidthOrHeight);
    f("minimumSize", minimumSize);
}

void Canvas::OnEnable() {
    enabledOrder_ = ++g_enableCount;
    g_enabled.push_back(this);
}

void Canvas::OnDisable() { std::erase(g_enabled, this); }

Camera* Canvas::EventCamera() const {
    return renderMode == CanvasRenderMode::ScreenSpaceCamera ? worldCamera : nullptr;
}

Vec2 Canvas::ScreenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

float Canvas::ScaleFactor() const {
    const Vec2 screen = ScreenSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // In log space opposite ratios cancel: twice as wide and half as tall gives w = 1, h = -1 and,
    // at a match of 0.5, a scale of 1.
    const float w = std::log2(screen.x / referenceResolution.x);
    const float h = std::log2(screen.y / referenceResolution.y);
    float scale = std::exp2(w + (h - w) * Mathf::Clamp01(matchWidthOrHeight));
    // On a 2560x720 screen with reference 1280x720 and match 0.5 the scale is about 1.41, leaving
    // 509 units of height; a minimum height of 600 lowers it to 1.2.
    if (minimumSize.x > 0) scale = std::min(scale, screen.x / minimumSize.x);
    if (minimumSize.y > 0) scale = std::min(scale, screen.y / minimumSize.y);
    return scale;
}

UiRect Canvas::rect() const {
    const Vec2 size = ScreenSize() / ScaleFactor();
    return {size * -0.5f, size};
}

UiSpace Canvas::Space() const {
    const float s = ScaleFactor();
    return {ScreenSize() * 0.5f, {s, s}};
}

void Canvas::InDrawOrder(std::vector<Canvas*>& out) {
    out.assign(g_enabled.begin(), g_enabled.end());
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        const bool overlayA = a->renderMode == CanvasRenderMode::ScreenSpaceOverlay;
        const bool overlayB = b->renderMode == CanvasRenderMode::ScreenSpaceOverlay;
        if (overlayA != overlayB) return overlayB;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // Enable numbers are unique, so ties resolve the same way each time although std::sort is
        // not stable; enabling a canvas again moves it in front of its equals.
        return a->enabledOrder_ < b->enabledOrder_;
    });
}

// Below the root the node arrives as a copy of its parent's state, so the effects accumulate:
// alpha 0.5 inside 0.5 gives 0.25.
void Canvas::ApplyGroup(UiNode& node) {
    const CanvasGroup* g = node.object->GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) return;
    node.alpha *= g->alpha;
    node.interactable = node.interactable && g->interactable;
    node.blocksRaycasts = node.blocksRaycasts && g->blocksRaycasts;
}
