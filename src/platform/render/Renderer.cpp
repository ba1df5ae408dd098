/*
 * Keeps a renderer in its engine's registry while it is enabled, and passes its two sorting fields
 * to Fields by name.
 */
#include "platform/render/Renderer.h"

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/render/RenderRegistry.h"

void Renderer::OnEnable() { RenderRegistry::Of(gameObject().scene().engine()).Add(this); }
void Renderer::OnDisable() { RenderRegistry::Of(gameObject().scene().engine()).Remove(this); }

void Renderer::DescribeSorting(Fields& f) {
    f("sortingLayer", sortingLayer);
    f("sortingOrder", sortingOrder);
}
