#include "world/Parallax.h"

#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

SUNDOWN_REGISTER_COMPONENT(Parallax);

void Parallax::Describe(Fields& f) {
    f("ParallaxEffect", ParallaxEffect)("padding", padding);
    f("startPos", startPos, FieldUse::State)("length", length, FieldUse::State);
    f("Cam", Cam, FieldUse::State);
    f("isReapting", isReapting)("isReverse", isReverse)("isFollow", isFollow)("manualLength", manualLength);
    f("parallaxPosition", parallaxPosition, FieldUse::State);
}

void Parallax::Start() {
    Camera* main = Camera::main();
    Cam = main ? &main->transform() : nullptr;
    if (main) camLifetime_ = main->gameObject().Lifetime();
    if (!Cam) Log::Error("Parallax: no main camera in the scene.", &gameObject());
    startPos = transform().position().x;
    parallaxPosition = transform().position();
    if (!isReapting) return;
    const SpriteRenderer* sprite = gameObject().GetComponent<SpriteRenderer>();
    const float width = sprite ? sprite->bounds().extents.x * 2 : 0;
    length = sprite && manualLength < 0 && width > 0 ? width : manualLength;
    // A length of zero or less would jump the anchor every frame to no purpose: such a layer stays
    // where the parallax puts it, without repeating.
    if (length <= 0)
        Log::Warningf(
            "Parallax on {}: a repeating layer needs a positive length (manualLength, or a sprite); "
            "it will not repeat.",
            gameObject().name);
}

void Parallax::LateUpdate() {
    if (!Cam || camLifetime_.expired()) return;
    const Vec3 here = transform().position();
    const float camX = Cam->position().x;
    if (isFollow) {
        MoveTo({camX, here.y, here.z});
        return;
    }
    const float dist = camX * ParallaxEffect * (isReverse ? -1.0f : 1.0f);
    parallaxPosition = {startPos + dist, here.y, here.z};
    MoveTo(parallaxPosition);
    if (!isReapting || length <= 0) return;
    const float temp = camX * (1 - ParallaxEffect) + padding;
    if (temp > startPos + length) startPos += length;
    else if (temp < startPos - length) startPos -= length;
}

void Parallax::MoveTo(Vec3 world) {
    // What SetPosition would store; a layer already there (the camera stood still) is left alone, so
    // its copies need not hear of a change.
    Transform& t = transform();
    const Vec3 local = t.parent() ? t.parent()->InverseTransformPoint(world) : world;
    if (!Mathf::SameBits(local, t.localPosition())) t.SetLocalPosition(local);
}
