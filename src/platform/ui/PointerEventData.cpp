/*
 * Names the hit object, by reference.
 */
#include "platform/ui/PointerEventData.h"

#include "platform/SceneObject.h"

const std::string& RaycastResult::name() const {
    // Static so that the returned reference outlives the call.
    static const std::string kNone;
    return gameObject ? gameObject->name : kNone;
}
