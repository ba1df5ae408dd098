#pragma once
// A camera rig: a pose (its object's transform) and a lens that the camera rig module applies to
// the main camera every frame, with the shake of a CameraNoise on the same object. Of the enabled
// rigs the one with the highest priority drives the main camera (the one enabled last on a tie).
#include "platform/Component.h"
#include "platform/Fields.h"

class CameraNoise;

class VirtualCamera : public Component {
    SUNDOWN_COMPONENT(VirtualCamera)

    struct Lens {
        float orthographicSize = 5;  // half the visible height, world units
        void Describe(Fields& f);
    };

    int priority = 10;
    Lens lens;

    // The noise on this rig's object, or null (kept until the object's components change).
    CameraNoise* noise() const;

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class CameraRig;
    std::uint64_t enabledOrder_ = 0;
    mutable CameraNoise* noise_ = nullptr;
    mutable std::uint64_t noiseFor_ = ~std::uint64_t{0};  // the components version noise_ was found at
};
