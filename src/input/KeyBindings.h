#pragma once
// The keyboard's rider actions and the keys that do them, two keys an action, as the player set
// them in the settings panel. They live in the preference store ("Key_<Action>" and
// "Key_<Action>_Alt", SDL key names; an empty name is no key), so a rebinding holds for the next
// launch; what is absent reads as the defaults, which are the game's original keys.
//
// Binding a key that another action holds swaps: that action takes the key the bound slot had, so
// no key does two things. A swap that would leave the other action with no key at all is refused.
// A store whose names are not keys, or that gives one key to two slots, is read as the defaults
// (with a warning), so a hand-edited file cannot leave the rider without controls.
#include "platform/Event.h"
#include "platform/Fields.h"
#include "platform/Input.h"

#include <array>
#include <string>

class Preferences;

enum class KeyAction { Left, Right, Run, Jump, Dash };
template <>
struct EnumNames<KeyAction> {
    static constexpr std::string_view names[] = {"Left", "Right", "Run", "Jump", "Dash"};
};

class KeyBindings {
public:
    static constexpr int kActions = 5;
    static constexpr int kSlots = 2;  // 0: the key, 1: an alternative
    using Keys = std::array<Input::KeyCode, kSlots>;

    enum class Result { Bound, Swapped, Unchanged, Refused };

    KeyBindings();  // the defaults

    static Keys Defaults(KeyAction action);
    static std::string PrefKey(KeyAction action, int slot);

    void Load(const Preferences& prefs);
    void Save(Preferences& prefs) const;  // writes and saves the store
    void ResetToDefaults();

    const Keys& keys(KeyAction action) const { return keys_[static_cast<std::size_t>(action)]; }
    bool Held(const Input& input, KeyAction action) const;
    bool Pressed(const Input& input, KeyAction action) const;
    // The "Horizontal" axis follows the Left and Right keys.
    void ApplyTo(Input& input) const;

    // Binds `key` to one slot of `action`. `other` names the action a swap took the slot's old key
    // (or that refused to give its only key up).
    Result Bind(KeyAction action, int slot, Input::KeyCode key, KeyAction* other = nullptr);

    // "Space", "Left / A", or "-" for a slot without a key.
    std::string SlotName(KeyAction action, int slot) const;
    std::string KeysName(KeyAction action) const;

    // Raised with the new bindings whenever the settings panel changes them.
    static inline Event<const KeyBindings&> OnChanged;

private:
    bool Valid() const;  // every action has a key, and no key is in two slots

    std::array<Keys, kActions> keys_{};
};
