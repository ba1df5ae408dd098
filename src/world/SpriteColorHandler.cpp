/*
 * Flattens the object tree under a root into a stored list of renderers and writes one colour into
 * each. UpdateColor walks only that list, so a renderer added under the root later is missed until
 * OnValidate searches again.
 */
#include "world/SpriteColorHandler.h"

#include "platform/Fields.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"

SUNDOWN_REGISTER_COMPONENT(SpriteColorHandler);

namespace {
// Takes at most one renderer per object, and still descends through an object that has none.
void Collect(Transform& t, std::vector<SpriteRenderer*>& out) {
    if (SpriteRenderer* sr = t.gameObject().GetComponent<SpriteRenderer>()) out.push_back(sr);
    for (Transform* child : t.children()) Collect(*child, out);
}
}  // namespace

void SpriteColorHandler::UpdateColor() {
    for (SpriteRenderer* sr : sprites)
        if (sr) sr->color = spriteColor;
}

std::vector<SpriteRenderer*> SpriteColorHandler::FindSpriteRenderersInChildren(
    Transform* parentTransform) const {
    std::vector<SpriteRenderer*> found;
    if (parentTransform) Collect(*parentTransform, found);
    return found;
}

void SpriteColorHandler::OnValidate() {
    // The search replaces the list, dropping entries set by hand; without a target the old list
    // stays and is still painted below.
    if (autoFindSpriteRenderers && targetSceneObject)
        sprites = FindSpriteRenderersInChildren(targetSceneObject);
    if (!sprites.empty()) UpdateColor();
}

// There is no editor to notice a changed value, so the authoring step runs as the content loads.
void SpriteColorHandler::Awake() {
    // With auto-find off, nothing is painted here: a hand-listed group keeps its renderers'
    // colours until UpdateColor is called.
    if (autoFindSpriteRenderers) OnValidate();
}

void SpriteColorHandler::Describe(Fields& f) {
    f("targetSceneObject", targetSceneObject)("spriteColor", spriteColor)("sprites", sprites);
    f("autoFindSpriteRenderers", autoFindSpriteRenderers);
}
