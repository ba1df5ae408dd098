#include "platform/physics/PhysicsModule.h"

#include "platform/physics/PhysicsWorld2D.h"

void PhysicsModule::FixedStep(float dt) {
    // Index loop: a contact handler may create a scene.
    for (std::size_t i = 0; i < engine_.scenes().size(); ++i)
        if (PhysicsWorld2D* w = engine_.scenes()[i]->FindService<PhysicsWorld2D>()) w->Step(dt);
}
