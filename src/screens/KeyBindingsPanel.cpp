/*
 * Turns a click on a key button into a wait for the next key press, then carries the outcome to
 * the bindings, the preference store, the listeners and the labels. StartBinding records the
 * action, slot and frame; Update watches for a key or Esc while that wait lasts. Binds and resets
 * end in Commit, which saves and announces them, while a refused or unchanged key only redraws the
 * rows.
 */
#include "screens/KeyBindingsPanel.h"

#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

SUNDOWN_REGISTER_COMPONENT(KeyBindingsPanel);

namespace {

const char* ActionName(KeyAction a) {
    // Indexed by the enum's value, so the order must follow KeyAction and a new action needs its
    // entry here, or the read runs past the end.
    static constexpr const char* kNames[] = {"Ride left", "Ride right", "Run", "Jump", "Dash"};
    return kNames[static_cast<int>(a)];
}

}  // namespace

void KeyBindingsPanel::Row::Describe(Fields& f) {
    f("action", action)("keyLabel", keyLabel)("alternateLabel", alternateLabel);
}

void KeyBindingsPanel::Describe(Fields& f) {
    f("rows", rows)("summaryText", summaryText)("statusText", statusText)("waitingLabel", waitingLabel);
    f("binding", binding_, FieldUse::State);
    // The string is an action's enum name; the slot is fixed by which operation is called, 0 for
    // the key and 1 for the alternative.
    f.Operation<std::string>("Bind", [this](std::string action) { Bind(action, 0); })
        .Operation<std::string>("BindAlternate", [this](std::string action) { Bind(action, 1); })
        .Operation("CancelBinding", [this] { CancelBinding(); })
        .Operation("ResetToDefaults", [this] { ResetToDefaults(); });
}

void KeyBindingsPanel::Awake() {
    escape_ = Input::KeyFromName("Escape");
    bindings_.Load(Preferences::Shared());
    Refresh();
}

void KeyBindingsPanel::Bind(const std::string& action, int slot) {
    const auto& names = EnumNames<KeyAction>::names;
    for (int i = 0; i < KeyBindings::kActions; ++i) {
        // The match is exact: "Left" finds its action, while the shown name "Ride left" ends in
        // the error below.
        if (names[i] != action) continue;
        StartBinding(static_cast<KeyAction>(i), slot);
        return;
    }
    Log::Errorf("KeyBindingsPanel: no action \"{}\"; the actions are Left, Right, Run, Jump and Dash.",
                action);
}

void KeyBindingsPanel::StartBinding(KeyAction action, int slot) {
    binding_ = true;
    action_ = action;
    // Any slot but 0 means the alternative, so slot_ stays 0 or 1.
    slot_ = slot == 0 ? 0 : 1;
    // The click that asked for a key may come in the same frame as a key press meant for the game.
    startedFrame_ = Time::frameCount();
    // Runs after the fields are set, since it reads them to place waitingLabel. Asking again
    // during a wait moves the wait, and this gives the earlier label its key name back.
    Refresh();
    Status(fmt::format("{}: press a key (Esc cancels)", ActionName(action)));
}

void KeyBindingsPanel::CancelBinding() {
    // With no wait to end, the last status message stays up.
    if (!binding_) return;
    binding_ = false;
    Refresh();
    Status("");
}

// The frame test covers a caller that updates after this panel: binding_ is already false by then,
// but the Esc that cleared it is still pressed.
bool KeyBindingsPanel::HoldsEscape() const { return binding_ || escapeFrame_ == Time::frameCount(); }

void KeyBindingsPanel::Update() {
    if (!binding_ || startedFrame_ == Time::frameCount()) return;
    const Input& input = Input::Current();
    if (input.KeyPressed(escape_)) {
        escapeFrame_ = Time::frameCount();
        CancelBinding();
        return;
    }
    const Input::KeyCode key = input.FirstKeyPressed();
    // Zero means no key was pressed this frame, so the wait goes on.
    if (key == 0) return;
    // Starts as the action itself, so a swap that names no other action is reported below like a
    // plain bind.
    KeyAction other = action_;
    const KeyBindings::Result result = bindings_.Bind(action_, slot_, key, &other);
    // Cleared before the redraws below, or the row would keep showing waitingLabel.
    binding_ = false;
    const std::string name = Input::KeyName(key);
    switch (result) {
        // Nothing is saved or raised here; the message names the action that holds the key.
        case KeyBindings::Result::Refused:
            Refresh();
            Status(fmt::format("{} is the only key for {}", name, ActionName(other)));
            return;
        case KeyBindings::Result::Unchanged:
            Refresh();
            Status("");
            return;
        case KeyBindings::Result::Swapped:
            if (other != action_) {
                // Names both sides of the swap, as in "Jump: X; Dash now Space".
                Commit(fmt::format("{}: {}; {} now {}", ActionName(action_), name, ActionName(other),
                                   bindings_.KeysName(other)));
                return;
            }
            break;
        case KeyBindings::Result::Bound: break;
    }
    Commit(fmt::format("{}: {}", ActionName(action_), name));
}

void KeyBindingsPanel::ResetToDefaults() {
    // Ends a wait in progress too, so the next key press is not taken for a binding.
    binding_ = false;
    bindings_.ResetToDefaults();
    Commit("default keys");
}

void KeyBindingsPanel::Commit(const std::string& status) {
    // bindings_ must hold the new keys before this call, because the store, the listeners and the
    // labels are all filled from it.
    bindings_.Save(Preferences::Shared());
    KeyBindings::OnChanged.Raise(bindings_);
    Refresh();
    Status(status);
}

void KeyBindingsPanel::Status(const std::string& text) {
    if (statusText) statusText->text = text;
}

void KeyBindingsPanel::Refresh() {
    // Redraws all the rows, since a swap also changes the row of the action that gave up its key.
    for (const Row& row : rows) {
        const bool waiting = binding_ && row.action == action_;
        if (row.keyLabel)
            row.keyLabel->text = waiting && slot_ == 0 ? waitingLabel : bindings_.SlotName(row.action, 0);
        if (row.alternateLabel)
            row.alternateLabel->text =
                waiting && slot_ == 1 ? waitingLabel : bindings_.SlotName(row.action, 1);
    }
    if (summaryText)
        summaryText->text = fmt::format(
            "Ride {} and {}   Run {}\nJump {}   Dash {}   Pause Esc", bindings_.KeysName(KeyAction::Left),
            bindings_.KeysName(KeyAction::Right), bindings_.KeysName(KeyAction::Run),
            bindings_.KeysName(KeyAction::Jump), bindings_.KeysName(KeyAction::Dash));
}
