#pragma once
// The menu that pauses the level while it is open: Esc or the on-screen pause button opens it (an
// AnimatedPanel, animating on real time), Esc or its resume button closes it. Open, the time scale
// is 0; closed, it is back to what it was.
#include "platform/Component.h"
#include "platform/Input.h"

class AnimatedPanel;

class PauseMenu : public Component {
    SUNDOWN_COMPONENT(PauseMenu)

public:
    AnimatedPanel* menuPanel = nullptr;

    void Open();
    void Close();
    void Toggle();
    bool IsOpen() const { return open_; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Describe(Fields& f) override;

private:
    bool open_ = false;
    float resumeScale_ = 1;
    Input::KeyCode escape_ = 0;
};
