#pragma once
// The menu that pauses the level while it is open. Esc, a game controller's Start button or the
// on-screen pause button opens it (an AnimatedPanel, animating on real time), and so does the window
// losing focus, as a phone call would; Esc, Start or its resume button closes it. Its other buttons
// restart the level and quit to the splash (the boot scene).
//
// Open, the time scale is 0. Closing puts back the scale the game had when it opened, 0 included (a
// result panel that had paused the game stays paused), unless something else set the scale while
// the menu was open: then that setting stands (the result panel paused the game, or a scene change
// set it running).
#include "platform/Component.h"
#include "platform/Input.h"

#include <cstdint>
#include <vector>

class AnimatedPanel;
class KeyBindingsPanel;

class PauseMenu : public Component {
    SUNDOWN_COMPONENT(PauseMenu)

public:
    AnimatedPanel* menuPanel = nullptr;
    // Cards opened over the menu (the settings): Esc or Start closes the one showing first.
    std::vector<AnimatedPanel*> innerPanels;
    bool pauseOnFocusLoss = true;
    // While it waits for a key, Esc is its to cancel with.
    KeyBindingsPanel* keyBindings = nullptr;

    void Open();
    void Close();
    void Toggle();
    // Both close the menu and set the game running before the scene changes, as the result panel's
    // Restart and Next do.
    void RestartLevel();
    void QuitToSplash();
    bool IsOpen() const { return open_; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Describe(Fields& f) override;

private:
    void Leave();

    bool open_ = false;
    float resumeScale_ = 1;
    std::uint64_t pausedAt_ = 0;  // Time::timeScaleWrites() after the menu paused the game
    Input::KeyCode escape_ = 0;
};
