#pragma once
// Gives one colour to a group of sprite renderers, listed by hand or found under a root object.
// The rider's animator paints its groups during a hit flash: it sets spriteColor, then UpdateColor.
// With autoFindSpriteRenderers on, the group is found (and painted) when the content is loaded, so
// an author sees the same result as after editing the group by hand.
#include "platform/Component.h"
#include "platform/Math.h"

#include <vector>

class SpriteRenderer;

class SpriteColorHandler : public Component {
    SUNDOWN_COMPONENT(SpriteColorHandler)

public:
    Transform* targetSceneObject = nullptr;  // root searched by the auto-find
    Color spriteColor{0, 0, 0, 0};
    std::vector<SpriteRenderer*> sprites;  // non-owning
    bool autoFindSpriteRenderers = false;

    // Paints every renderer of the group with spriteColor, in list order.
    void UpdateColor();
    // The renderer on parentTransform's object (if any), then those of its children in order,
    // depth first; inactive objects included.
    std::vector<SpriteRenderer*> FindSpriteRenderersInChildren(Transform* parentTransform) const;
    // The authoring step: with auto-find on and a target, the group becomes the target's renderers;
    // a non-empty group is then painted.
    void OnValidate();

    void Awake() override;
    void Describe(Fields& f) override;
};
