#pragma once
// Runs every enabled Animator once a frame, after Update and the timed sequences and before
// LateUpdate, so what follows (cameras, particles, rendering) sees this frame's pose.
#include "platform/Engine.h"

#include <vector>

class Animator;

class AnimationModule : public EngineModule {
public:
    explicit AnimationModule(Engine& engine) : engine_(engine) {}
    void AfterUpdate() override;
    void Add(Animator& a);
    void Remove(Animator& a);
    std::size_t Count() const { return animators_.size(); }

private:
    Engine& engine_;
    std::vector<Animator*> animators_;
};
