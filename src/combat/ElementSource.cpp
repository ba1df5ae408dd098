/*
 * Hands over a pickup's elements when a collider with a listed tag enters, telling code listeners
 * first and the authored event second.
 */
#include "combat/ElementSource.h"

#include "platform/Fields.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/Collider2D.h"

SUNDOWN_REGISTER_COMPONENT(ElementSource);

void ElementSource::OnTriggerEnter2D(Collider2D& other) {
    // Every matching entry releases: a tag listed twice gives the elements twice.
    for (const std::string& tag : tags) {
        if (!other.gameObject().CompareTag(tag)) continue;
        // Switched off before the announcement, so the trigger is already disabled when listeners
        // run.
        if (myCollider) myCollider->SetEnabled(false);
        OnElementRelease.Raise(elements);
        OnElementReleaseEvent.Invoke();
    }
}

void ElementSource::Describe(Fields& f) {
    f("tags", tags)("myCollider", myCollider)("elements", elements);
    f("OnElementReleaseEvent", OnElementReleaseEvent);
}
