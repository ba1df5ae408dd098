#pragma once
// Timed input for headless runs (`sundown --input FILE`).
//
// One event a line; blank lines are ignored and `#` starts a comment (at the start of a line or
// after a space). T is seconds since start on the unscaled clock (not slowed by the time scale);
// an event is applied at the start of the first frame at or after T, before any game code runs in
// that frame. Events with the same T apply in file order.
//
//   T key down NAME            NAME is an SDL key name: Right, Left, Space, Left Shift, X, A, D, ...
//   T key up NAME              (case does not matter; a name may contain spaces)
//   T pointer down X Y         the mouse's left button, at X Y
//   T pointer move X Y
//   T pointer up X Y
//   T touch down ID X Y        finger ID (a whole number >= 0) at X Y
//   T touch move ID X Y
//   T touch up ID X Y
//   T axis Horizontal V        analogue override of the raw axis, -1..1; 0 hands it back to the keys
//
// X and Y are screen pixels from the bottom-left corner of the 1280x720 virtual screen; the pointer
// reports whole pixels, as a mouse does. Example:
//
//   # run right, jump after a second
//   0.0  key down Right
//   0.0  key down Left Shift
//   1.0  key down Space
//   1.1  key up Space
//   2.0  touch down 0 640 360     # press in the middle of the screen
//   2.5  touch up 0 700 360
//
// The events go through Input::HandleSdlEvent as synthesised SDL events, the same path a window's
// events take, so a script exercises the real input handling.
#include "platform/Input.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class InputScript : public Input::Source {
public:
    enum class Kind {
        KeyDown,
        KeyUp,
        PointerDown,
        PointerMove,
        PointerUp,
        TouchDown,
        TouchMove,
        TouchUp,
        Axis
    };

    struct Event {
        double time = 0;
        Kind kind = Kind::KeyDown;
        Input::KeyCode key = 0;
        std::int64_t finger = 0;
        float x = 0, y = 0;  // pixels, origin bottom-left
        float value = 0;     // axis value
    };

    // Parses a script; `fileName` only names it in messages. On a malformed line returns null and
    // sets `error` to one line "FILE:LINE: what is wrong".
    static std::unique_ptr<InputScript> Parse(std::string_view text, std::string_view fileName,
                                              std::string& error);
    static std::unique_ptr<InputScript> Load(const std::filesystem::path& file, std::string& error);

    // Applies every event not yet applied whose time is at or before `now`.
    void ApplyUntil(Input& input, double now);
    // Input::Source: applies the events due at this frame's time since start.
    void Pump(Input& input) override;

    const std::vector<Event>& events() const { return events_; }  // sorted by time
    bool Finished() const { return next_ == events_.size(); }

private:
    void Apply(Input& input, const Event& e);

    std::vector<Event> events_;
    std::size_t next_ = 0;
};
