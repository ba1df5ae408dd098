/*
 * Stops game time while the menu shows and gives it back afterwards. Update turns focus loss, Esc
 * and Start into opening, hiding an inner panel or toggling. Open keeps the earlier scale and the
 * write count; Close and OnDestroy restore that scale only while the count still matches, and
 * Leave sets 1 ahead of a scene change.
 */
#include "screens/PauseMenu.h"

#include "platform/Fields.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "platform/content/SceneManager.h"
#include "screens/AnimatedPanel.h"
#include "screens/KeyBindingsPanel.h"

SUNDOWN_REGISTER_COMPONENT(PauseMenu);

void PauseMenu::Awake() { escape_ = Input::KeyFromName("Escape"); }

void PauseMenu::Update() {
    const Input& input = Input::Current();
    if (pauseOnFocusLoss && input.FocusLost()) {
        // Opens rather than toggles, so losing focus with the menu up does not resume the game.
        Open();
        return;
    }
    const bool escape = input.KeyPressed(escape_) && !(keyBindings && keyBindings->HoldsEscape());
    if (!escape && !input.PadPressed(GamepadButton::Start)) return;
    for (AnimatedPanel* inner : innerPanels) {
        // One press hides one panel, the first visible in list order; the menu itself waits for
        // the next press.
        if (inner && inner->IsVisible()) {
            inner->HidePanel();
            return;
        }
    }
    Toggle();
}

void PauseMenu::Open() {
    // A second Open would store the menu's own 0 as the scale to resume.
    if (open_) return;
    open_ = true;
    resumeScale_ = Time::timeScale();
    Time::SetTimeScale(0);
    // Read after the write above, or Close would take the menu's own write for someone else's.
    pausedAt_ = Time::timeScaleWrites();
    if (menuPanel) menuPanel->ShowPanel();
}

void PauseMenu::Close() {
    if (!open_) return;
    open_ = false;
    if (Time::timeScaleWrites() == pausedAt_) Time::SetTimeScale(resumeScale_);
    if (menuPanel) menuPanel->HidePanel();
}

void PauseMenu::Toggle() {
    if (open_) Close();
    else Open();
}

void PauseMenu::Leave() {
    // Cleared first, so OnDestroy leaves the scale set below alone.
    open_ = false;
    if (menuPanel) menuPanel->HidePanel();
    Time::SetTimeScale(1);
}

void PauseMenu::RestartLevel() {
    Leave();
    // By name: a scene outside the build order reloads too.
    if (SceneManager* scenes = SceneManager::Current()) scenes->LoadScene(scenes->ActiveSceneName());
}

void PauseMenu::QuitToSplash() {
    Leave();
    if (SceneManager* scenes = SceneManager::Current()) scenes->LoadScene(0);
}

void PauseMenu::OnDestroy() {
    // A scene change while paused must not leave the next level frozen, whatever the scale was.
    if (open_ && Time::timeScaleWrites() == pausedAt_)
        Time::SetTimeScale(resumeScale_ > 0 ? resumeScale_ : 1);
}

void PauseMenu::Describe(Fields& f) {
    f("menuPanel", menuPanel)("innerPanels", innerPanels)("pauseOnFocusLoss", pauseOnFocusLoss)(
        "keyBindings", keyBindings)("open", open_, FieldUse::State);
    f.Operation("Open", [this] { Open(); })
        .Operation("Close", [this] { Close(); })
        .Operation("Toggle", [this] { Toggle(); })
        .Operation("RestartLevel", [this] { RestartLevel(); })
        .Operation("QuitToSplash", [this] { QuitToSplash(); });
}
