/*
 * Picks one of the registered virtual cameras and copies its pose and lens size to the main
 * camera. The winner is worked out afresh on each call, so Add and Remove only keep the list,
 * whose raw pointers must be removed before their cameras die.
 */
#include "platform/render/CameraRig.h"

#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraNoise.h"
#include "platform/render/VirtualCamera.h"

#include <algorithm>

void CameraRig::Add(VirtualCamera* rig) {
    // Renumbered even when already listed, so adding a camera again makes it win ties: of two at
    // equal priority numbered 1 and 2, the first becomes 3.
    rig->enabledOrder_ = ++nextOrder_;
    if (std::find(rigs_.begin(), rigs_.end(), rig) == rigs_.end()) rigs_.push_back(rig);
}

void CameraRig::Remove(VirtualCamera* rig) { std::erase(rigs_, rig); }

VirtualCamera* CameraRig::live() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* r : rigs_)
        if (!best || r->priority > best->priority ||
            (r->priority == best->priority && r->enabledOrder_ > best->enabledOrder_))
            best = r;
    return best;
}

void CameraRig::Apply(float dt) {
    VirtualCamera* rig = live();
    Camera* cam = rig ? Camera::main() : nullptr;
    if (!cam) return;
    Vec3 shake{};
    if (CameraNoise* noise = rig->noise(); noise && noise->enabled()) {
        noise->Advance(dt);
        shake = noise->Offset();
    }
    const Transform& from = rig->transform();
    Transform& to = cam->transform();
    if (&from == &to) return;  // a rig on the main camera itself would feed its own shake back
    const Vec3 p = from.position();
    // The shake's z is a roll added to the rotation, not a move in depth.
    to.SetPositionAndRotation({p.x + shake.x, p.y + shake.y, p.z}, from.rotation() + shake.z);
    cam->orthographicSize = rig->lens.orthographicSize;
}

void CameraRig::AfterUpdate() { Apply(Time::deltaTime()); }
