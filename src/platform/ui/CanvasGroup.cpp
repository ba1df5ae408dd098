/*
 * Combines the enabled groups on an object and its ancestors by walking the parent chain to its
 * end, without stopping at a canvas. Nothing is cached, so a query costs the whole walk.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/Fields.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"

SUNDOWN_REGISTER_COMPONENT(CanvasGroup);

void CanvasGroup::Describe(Fields& f) {
    f("alpha", alpha)("interactable", interactable)("blocksRaycasts", blocksRaycasts);
}

namespace {
template <typename Fn>
void ForEachGroup(const SceneObject& object, Fn&& fn) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) fn(*g);
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
    // With no group the result stays 1; a group of 0.5 under one of 0.8 gives 0.4.
    float a = 1;
    ForEachGroup(object, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
    bool on = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { on = on && g.interactable; });
    return on;
}
