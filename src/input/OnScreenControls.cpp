/*
 * Keeps a group of objects active or inactive together, touching them only when the wanted state
 * changes.
 */
#include "input/OnScreenControls.h"

#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"

SUNDOWN_REGISTER_COMPONENT(OnScreenControls);

void OnScreenControls::Update() {
    const Input& input = Input::Current();
    const bool pressing = input.touchCount() > 0 || input.MouseHeld(0);
    const bool hide = hideWhileGamepad && input.gamepadInUse();
    // Only hiding waits for the release; hidden_ stays false meanwhile, so the next Update tries
    // again.
    if (hide == hidden_ || (hide && pressing)) return;
    hidden_ = hide;
    for (SceneObject* o : controls)
        if (o) o->SetActive(!hide);
}

void OnScreenControls::Describe(Fields& f) {
    f("controls", controls)("hideWhileGamepad", hideWhileGamepad)("hidden", hidden_, FieldUse::State);
}
