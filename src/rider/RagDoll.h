#pragma once
// Switches one set of body pieces (the cowboy's or the horse's limbs) between posed and physical.
// While the rider lives the pieces are animated with their physics off; at death each gets its
// simulated body, box collider and hinge joint back and falls from the pose it had. With
// StopAfterTime >= 0 the pieces freeze where they fell that many seconds later.
#include "platform/Component.h"

#include <vector>

class Transform;

class RagDoll : public Component {
    SUNDOWN_COMPONENT(RagDoll)

public:
    Transform* parent = nullptr;    // carries the set's main body and collider, if any
    std::vector<Transform*> bones;  // the pieces
    float StopAfterTime = -1;       // seconds of physics before the freeze; negative: never
    int ragDollLayer = 0;           // layer given to every piece when physics goes on
    bool usePhysics = false;        // for the "Update" developer command

    void UpdatePhysics(bool usePhysics);
    // Developer command "Update": switches physics on when usePhysics is set.
    void ChangeType();

    void Describe(Fields& f) override;

private:
    Sequence DelayDisable(float delay);
};
