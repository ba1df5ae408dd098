#pragma once
// The camera system: after the frame updates and timed sequences (before the late updates, so that
// late work such as parallax layers reads the camera where it is drawn this frame), the live
// virtual camera's position, rotation and lens size are written to the main camera, with its noise
// advanced by the frame's scaled delta and added as an offset and roll. Without a live rig or a main
// camera nothing is touched, and a main camera keeps whatever its own transform says.
#include "platform/Engine.h"

#include <cstdint>
#include <vector>

class VirtualCamera;

class CameraRig : public EngineModule {
public:
    explicit CameraRig(Engine&) {}

    void Add(VirtualCamera* rig);
    void Remove(VirtualCamera* rig);
    // The rig that drives the main camera now, or null.
    VirtualCamera* live() const;
    // Writes the live rig to the main camera now (the frame does it by itself; tests call it too).
    void Apply(float dt);

    void AfterUpdate() override;

private:
    std::vector<VirtualCamera*> rigs_;
    std::uint64_t nextOrder_ = 0;
};
