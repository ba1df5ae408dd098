#pragma once
// Steps the physics world of every loaded scene once per fixed step, after FixedUpdate; each world
// delivers its contact notifications right after its own step.
#include "platform/Engine.h"

class PhysicsModule : public EngineModule {
public:
    explicit PhysicsModule(Engine& engine) : engine_(engine) {}
    void FixedStep(float dt) override;

private:
    Engine& engine_;
};
