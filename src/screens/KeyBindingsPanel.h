#pragma once
// The settings panel's keys: one row a keyboard action, showing its key and alternative key. A
// click on either asks for a key ("press a key"); the next key pressed is bound (a key another
// action held is swapped, see KeyBindings), Esc cancels. The bindings go to the preference store at
// once and to the input mapping through KeyBindings::OnChanged. A summary line of the keys (for the
// pause menu) and a status line (what the last press did) are optional.
#include "input/KeyBindings.h"
#include "platform/Component.h"

#include <cstdint>
#include <string>
#include <vector>

class Text;

class KeyBindingsPanel : public Component {
    SUNDOWN_COMPONENT(KeyBindingsPanel)

public:
    struct Row {
        KeyAction action = KeyAction::Jump;
        Text* keyLabel = nullptr;        // on the button that binds the key
        Text* alternateLabel = nullptr;  // on the button that binds the alternative
        void Describe(Fields& f);
    };
    std::vector<Row> rows;
    Text* summaryText = nullptr;
    Text* statusText = nullptr;
    std::string waitingLabel = "press a key";

    void StartBinding(KeyAction action, int slot);
    void CancelBinding();
    void ResetToDefaults();
    bool IsBinding() const { return binding_; }
    // Esc belongs to the panel while it waits for a key, and in the frame it cancelled one, so a
    // pause menu does not close on the same press.
    bool HoldsEscape() const;
    const KeyBindings& bindings() const { return bindings_; }

    void Awake() override;
    void Update() override;
    void Describe(Fields& f) override;

private:
    void Bind(const std::string& action, int slot);
    void Commit(const std::string& status);
    void Refresh();
    void Status(const std::string& text);

    KeyBindings bindings_;
    bool binding_ = false;
    KeyAction action_ = KeyAction::Jump;
    int slot_ = 0;
    std::int64_t startedFrame_ = -1, escapeFrame_ = -1;
    Input::KeyCode escape_ = 0;
};
