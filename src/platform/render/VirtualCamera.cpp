/*
 * Enabling adds the camera to the engine's CameraRig and disabling removes it; in between, its
 * noise lookup is cached by component version.
 */
#include "platform/render/VirtualCamera.h"

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/render/CameraNoise.h"
#include "platform/render/CameraRig.h"

SUNDOWN_REGISTER_COMPONENT(VirtualCamera);

void VirtualCamera::Lens::Describe(Fields& f) { f("orthographicSize", orthographicSize); }

CameraNoise* VirtualCamera::noise() const {
    const SceneObject& o = gameObject();
    // A null result is kept too, so an object without noise is searched once per version, not on
    // every call.
    if (noiseFor_ != o.componentsVersion()) {
        noise_ = o.GetComponent<CameraNoise>();
        noiseFor_ = o.componentsVersion();
    }
    return noise_;
}

void VirtualCamera::Describe(Fields& f) {
    f("priority", priority);
    f("lens", lens);
}

void VirtualCamera::OnEnable() { gameObject().scene().engine().Module<CameraRig>().Add(this); }
void VirtualCamera::OnDisable() {
    // The rig may already be gone here, and then there is no list to leave.
    if (CameraRig* rig = gameObject().scene().engine().FindModule<CameraRig>()) rig->Remove(this);
}
