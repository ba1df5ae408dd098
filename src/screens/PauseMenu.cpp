#include "screens/PauseMenu.h"

#include "platform/Fields.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "screens/AnimatedPanel.h"

SUNDOWN_REGISTER_COMPONENT(PauseMenu);

void PauseMenu::Awake() { escape_ = Input::KeyFromName("Escape"); }

void PauseMenu::Update() {
    if (Input::Current().KeyPressed(escape_)) Toggle();
}

void PauseMenu::Open() {
    if (open_) return;
    open_ = true;
    resumeScale_ = Time::timeScale() > 0 ? Time::timeScale() : 1.0f;
    Time::SetTimeScale(0);
    if (menuPanel) menuPanel->ShowPanel();
}

void PauseMenu::Close() {
    if (!open_) return;
    open_ = false;
    Time::SetTimeScale(resumeScale_);
    if (menuPanel) menuPanel->HidePanel();
}

void PauseMenu::Toggle() {
    if (open_) Close();
    else Open();
}

void PauseMenu::OnDestroy() {
    // A scene change while paused must not leave the next level frozen.
    if (open_) Time::SetTimeScale(resumeScale_);
}

void PauseMenu::Describe(Fields& f) {
    f("menuPanel", menuPanel)("open", open_, FieldUse::State);
    f.Operation("Open", [this] { Open(); })
        .Operation("Close", [this] { Close(); })
        .Operation("Toggle", [this] { Toggle(); });
}
