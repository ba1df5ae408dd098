#pragma once
// The on-screen rider buttons as one group that steps aside while a game controller is in use: they
// hide when the pad was the last thing used and come back at the next touch, click or key. A group
// held under a finger or the mouse stays until it is let go, so no button is hidden mid-press (its
// release would never come).
#include "platform/Component.h"

#include <vector>

class SceneObject;

class OnScreenControls : public Component {
    SUNDOWN_COMPONENT(OnScreenControls)

public:
    std::vector<SceneObject*> controls;  // non-owning
    bool hideWhileGamepad = true;

    bool Hidden() const { return hidden_; }

    void Update() override;
    void Describe(Fields& f) override;

private:
    bool hidden_ = false;
};
