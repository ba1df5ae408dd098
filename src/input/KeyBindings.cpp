/*
 * Holds a table of two key codes per action, where 0 is an empty slot. Load lays the stored names
 * over the defaults and goes back to the defaults as a whole when a name is unknown or the merged
 * table fails Valid. Bind edits one slot and moves keys around so that no key ends up in two
 * slots. Held, Pressed and the name methods read the table as it stands at the call.
 */
#include "input/KeyBindings.h"

#include "platform/Log.h"
#include "platform/Preferences.h"

#include <fmt/format.h>

namespace {

// The enumerators count from 0 without gaps, so an action directly indexes keys_, the default rows
// and EnumNames; all three must keep the enum's order.
constexpr std::size_t Index(KeyAction a) { return static_cast<std::size_t>(a); }

KeyAction ActionAt(int i) { return static_cast<KeyAction>(i); }

}  // namespace

KeyBindings::KeyBindings() { ResetToDefaults(); }

KeyBindings::Keys KeyBindings::Defaults(KeyAction action) {
    // Resolved once: a name lookup scans SDL's key table.
    static const std::array<Keys, kActions> kDefaults = {
        Keys{Input::KeyFromName("Left"), Input::KeyFromName("A")},
        Keys{Input::KeyFromName("Right"), Input::KeyFromName("D")},
        Keys{Input::KeyFromName("Left Shift"), 0},
        Keys{Input::KeyFromName("Space"), 0},
        Keys{Input::KeyFromName("X"), 0},
    };
    return kDefaults[Index(action)];
}

// The action's name is part of the stored key, so renaming it in EnumNames makes bindings saved
// earlier read as absent.
std::string KeyBindings::PrefKey(KeyAction action, int slot) {
    return fmt::format("Key_{}{}", EnumNames<KeyAction>::names[Index(action)], slot == 0 ? "" : "_Alt");
}

void KeyBindings::ResetToDefaults() {
    for (int a = 0; a < kActions; ++a) keys_[static_cast<std::size_t>(a)] = Defaults(ActionAt(a));
}

void KeyBindings::Load(const Preferences& prefs) {
    ResetToDefaults();
    for (int a = 0; a < kActions; ++a) {
        for (int slot = 0; slot < kSlots; ++slot) {
            const std::string key = PrefKey(ActionAt(a), slot);
            if (!prefs.HasKey(key)) continue;
            const std::string name = prefs.GetString(key);
            if (!name.empty() && !Input::KeyKnown(name)) {
                Log::Warningf("Key bindings: \"{}\" in {} is no key; the default keys are used.", name, key);
                // Also drops the entries this loop has already taken from the store.
                ResetToDefaults();
                return;
            }
            keys_[static_cast<std::size_t>(a)][static_cast<std::size_t>(slot)] =
                name.empty() ? 0 : Input::KeyFromName(name);
        }
    }
    // Checked on the merged table, since a stored key can clash with a default: if only Jump is
    // stored, as "A", it meets Left's second key.
    if (!Valid()) {
        Log::Warning(
            "Key bindings: the stored keys leave an action without a key or give a key to two; "
            "the default keys are used.");
        ResetToDefaults();
    }
}

// Writes empty slots too, because Load takes a missing entry as the default: once A has moved from
// Left to Jump, leaving out Left's second slot would bring A back there.
void KeyBindings::Save(Preferences& prefs) const {
    for (int a = 0; a < kActions; ++a)
        for (int slot = 0; slot < kSlots; ++slot)
            prefs.SetString(PrefKey(ActionAt(a), slot),
                            Input::KeyName(keys(ActionAt(a))[static_cast<std::size_t>(slot)]));
    prefs.Save();
}

bool KeyBindings::Valid() const {
    for (std::size_t a = 0; a < keys_.size(); ++a) {
        if (keys_[a][0] == 0 && keys_[a][1] == 0) return false;
        for (std::size_t s = 0; s < kSlots; ++s) {
            const Input::KeyCode k = keys_[a][s];
            if (k == 0) continue;
            // Compares with the action's own other slot as well; only the slot itself is left out.
            for (std::size_t b = 0; b < keys_.size(); ++b)
                for (std::size_t t = 0; t < kSlots; ++t)
                    if ((b != a || t != s) && keys_[b][t] == k) return false;
        }
    }
    return true;
}

bool KeyBindings::Held(const Input& input, KeyAction action) const {
    const Keys& k = keys(action);
    return input.KeyHeld(k[0]) || input.KeyHeld(k[1]);
}

bool KeyBindings::Pressed(const Input& input, KeyAction action) const {
    const Keys& k = keys(action);
    return input.KeyPressed(k[0]) || input.KeyPressed(k[1]);
}

void KeyBindings::ApplyTo(Input& input) const {
    input.SetAxisKeys("Horizontal", keys(KeyAction::Left), keys(KeyAction::Right));
}

KeyBindings::Result KeyBindings::Bind(KeyAction action, int slot, Input::KeyCode key, KeyAction* other) {
    // A key without a name cannot be kept, as the store holds names and reads an empty one as no
    // key.
    if (slot < 0 || slot >= kSlots || key == 0 || Input::KeyName(key).empty()) return Result::Refused;
    Keys& mine = keys_[Index(action)];
    const std::size_t s = static_cast<std::size_t>(slot);
    if (mine[s] == key) return Result::Unchanged;
    // The holder may be the same action, in which case its two slots trade places: {Left, A} with
    // A bound to slot 0 becomes {A, Left}.
    for (std::size_t b = 0; b < keys_.size(); ++b) {
        for (std::size_t t = 0; t < kSlots; ++t) {
            if (keys_[b][t] != key) continue;
            if (other) *other = static_cast<KeyAction>(b);
            Keys& theirs = keys_[b];
            // The other action would be left with nothing: its only key for an empty slot.
            if (mine[s] == 0 && b != Index(action) && theirs[1 - t] == 0) return Result::Refused;
            // Must come before the next line, which overwrites the old key being handed over.
            theirs[t] = mine[s];
            mine[s] = key;
            // Binding Left's first key to Jump's empty second slot leaves Left as {0, A}, which
            // becomes {A, 0}.
            if (theirs[0] == 0) std::swap(theirs[0], theirs[1]);  // an action's key comes first
            if (mine[0] == 0) std::swap(mine[0], mine[1]);
            return Result::Swapped;
        }
    }
    // No slot holds the key, so the slot's old key is simply dropped.
    mine[s] = key;
    if (mine[0] == 0) std::swap(mine[0], mine[1]);
    return Result::Bound;
}

std::string KeyBindings::SlotName(KeyAction action, int slot) const {
    if (slot < 0 || slot >= kSlots) return "-";
    const std::string name = Input::KeyName(keys(action)[static_cast<std::size_t>(slot)]);
    return name.empty() ? "-" : name;
}

std::string KeyBindings::KeysName(KeyAction action) const {
    const Keys& k = keys(action);
    // Gives "Space" rather than "Space / -".
    if (k[1] == 0) return SlotName(action, 0);
    return SlotName(action, 0) + " / " + SlotName(action, 1);
}
