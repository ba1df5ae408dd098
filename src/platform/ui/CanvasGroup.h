#pragma once
// Transparency and input flags for a UI element and everything below it. Groups nest: alphas
// multiply; an element is interactable and blocks pointers only when every group above it (and on
// it) says so. A disabled group has no effect.
#include "platform/Component.h"

class CanvasGroup : public Component {
    SUNDOWN_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;    // buttons and toggles below respond
    bool blocksRaycasts = true;  // elements below can be hit by pointers

    void Describe(Fields& f) override;

    // The combined state of the groups on `object` and its ancestors.
    static float EffectiveAlpha(const SceneObject& object);
    static bool AllowsInteraction(const SceneObject& object);
};
