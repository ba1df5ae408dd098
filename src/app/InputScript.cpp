/*
 * Plays a text file of timed key, pointer, touch and axis events into Input as though SDL had
 * reported them. Load reads the file and passes its text to Parse, which cuts each line into
 * tokens, has a LineParser turn them into one Event, and sorts the events by time. While the game
 * runs, Pump gives the current time to ApplyUntil, which plays the events that are due and moves
 * `next_` past them, so none is played twice. Apply builds the matching SDL event, except for an
 * axis, which is set on Input directly.
 */
#include "app/InputScript.h"

#include "platform/Time.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// The limit also keeps the rounded coordinates in Apply well within an int.
constexpr double kFarOffScreen = 1e6;  // pixels; anything beyond is a mistake, not a position

// Float rounding of the frame clock must not push an event at 1.0 s one frame late.
constexpr double kClockSlack = 1e-6;

// '\r' counts as blank because Load opens the file in binary mode, where lines ending in "\r\n"
// keep it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The tokens are views into `line`, so the script's text must outlive them. A '#' opens a comment
// only where a token would start: "1.5 key down A # jump" gives four tokens, while "a#b" stays
// one.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) break;  // comment to end of line
        std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// from_chars accepts no leading '+', so it is dropped first and "+0.5" reads as 0.5. It does
// accept "inf" and "nan", which isfinite then refuses. The decimal point is '.' whatever the
// locale.
bool ParseDouble(std::string_view text, double& out) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && std::isfinite(out);
}

bool ParseFinger(std::string_view text, std::int64_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && out >= 0;
}

// Reads one line by token position: 0 is the time, 1 the verb, 2 the action or axis name, and the
// verb's own method takes the rest. Each failure goes through Fail, which fills the caller's
// `error`; that string is held by reference and must outlive the parser.
class LineParser {
public:
    LineParser(std::vector<std::string_view> tokens, std::string& error)
        : tokens_(std::move(tokens)), error_(error) {}

    // Needs at least one token, as tokens_[0] is read unchecked; InputScript::Parse skips empty
    // lines before coming here. On false `e` may be half filled.
    bool Parse(InputScript::Event& e) {
        if (!ParseDouble(tokens_[0], e.time))
            return Fail(fmt::format("'{}' is not a time in seconds", tokens_[0]));
        if (e.time < 0) return Fail(fmt::format("time {} is negative", tokens_[0]));
        if (tokens_.size() < 2) return Fail("expected a verb after the time (key, pointer, touch or axis)");
        std::string_view verb = tokens_[1];
        if (verb == "key") return Key(e);
        if (verb == "pointer") return Pointer(e);
        if (verb == "touch") return TouchEvent(e);
        if (verb == "axis") return Axis(e);
        return Fail(fmt::format("unknown verb '{}' (expected key, pointer, touch or axis)", verb));
    }

private:
    bool Fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    // tokens_[2]: one of `names`, mapped to the kind at the same index.
    bool Action(std::string_view verb, std::initializer_list<std::string_view> names,
                std::initializer_list<InputScript::Kind> kinds, InputScript::Kind& out) {
        // Built before anything is checked because both error messages list the accepted actions.
        std::string expected;
        for (std::string_view n : names)
            expected += expected.empty() ? std::string(n) : fmt::format(", {}", n);
        if (tokens_.size() < 3) return Fail(fmt::format("{} needs an action ({})", verb, expected));
        // `kind` steps along with the names, so both lists must have the same length and order.
        // For "touch up" two steps lead to the third kind, TouchUp.
        auto kind = kinds.begin();
        for (std::string_view n : names) {
            if (tokens_[2] == n) {
                out = *kind;
                return true;
            }
            ++kind;
        }
        return Fail(fmt::format("unknown {} action '{}' (expected {})", verb, tokens_[2], expected));
    }

    // Checks the index itself, so callers may ask for a token beyond the end of the line and get a
    // "missing" error.
    bool Number(std::size_t i, std::string_view what, std::string_view usage, double& out) {
        if (i >= tokens_.size()) return Fail(fmt::format("missing {} ({})", what, usage));
        if (!ParseDouble(tokens_[i], out))
            return Fail(fmt::format("{} '{}' is not a number", what, tokens_[i]));
        return true;
    }

    // X and Y sit at `i` and `i + 1` and must end the line: a pointer event starts them at 3, a
    // touch at 4, after its finger ID. Positions somewhat outside the screen, negative ones
    // included, are accepted.
    bool Position(std::size_t i, std::string_view usage, InputScript::Event& e) {
        double x = 0, y = 0;
        if (!Number(i, "X", usage, x) || !Number(i + 1, "Y", usage, y)) return false;
        if (std::fabs(x) > kFarOffScreen || std::fabs(y) > kFarOffScreen)
            return Fail(fmt::format("position {} {} is far off the screen (pixels from the bottom-left)",
                                    tokens_[i], tokens_[i + 1]));
        e.x = static_cast<float>(x);
        e.y = static_cast<float>(y);
        return End(i + 2, usage);
    }

    // `i` is the number of tokens the event uses, so a token at that index is one too many.
    bool End(std::size_t i, std::string_view usage) {
        if (i < tokens_.size())
            return Fail(fmt::format("unexpected '{}' after the event ({})", tokens_[i], usage));
        return true;
    }

    // The one verb that does not finish with End, since all remaining tokens belong to the name:
    // "1 key down Left Shift" joins tokens 3 and 4 into "Left Shift".
    bool Key(InputScript::Event& e) {
        using K = InputScript::Kind;
        if (!Action("key", {"down", "up"}, {K::KeyDown, K::KeyUp}, e.kind)) return false;
        if (tokens_.size() < 4) return Fail("missing key name (T key down|up NAME)");
        // Names may hold spaces ("Left Shift"): the rest of the line, one space between words.
        std::string name(tokens_[3]);
        for (std::size_t i = 4; i < tokens_.size(); ++i) name += fmt::format(" {}", tokens_[i]);
        // Checking here reports a misspelt name with its line number before the run, instead of in
        // the middle of it.
        if (!Input::KeyKnown(name))
            return Fail(
                fmt::format("unknown key name '{}' (use SDL key names such as Space, Left Shift, X)", name));
        e.key = Input::KeyFromName(name);
        return true;
    }

    bool Pointer(InputScript::Event& e) {
        using K = InputScript::Kind;
        if (!Action("pointer", {"down", "move", "up"}, {K::PointerDown, K::PointerMove, K::PointerUp},
                    e.kind))
            return false;
        return Position(3, "T pointer down|move|up X Y", e);
    }

    bool TouchEvent(InputScript::Event& e) {
        using K = InputScript::Kind;
        constexpr std::string_view usage = "T touch down|move|up ID X Y";
        if (!Action("touch", {"down", "move", "up"}, {K::TouchDown, K::TouchMove, K::TouchUp}, e.kind))
            return false;
        if (tokens_.size() < 4) return Fail(fmt::format("missing finger ID ({})", usage));
        if (!ParseFinger(tokens_[3], e.finger))
            return Fail(fmt::format("finger ID '{}' is not a whole number >= 0", tokens_[3]));
        return Position(4, usage, e);
    }

    // Has no action word, so the axis name is token 2 and the value token 3. The override has no
    // separate release event; a later line with the value 0 sets the axis back to zero.
    bool Axis(InputScript::Event& e) {
        constexpr std::string_view usage = "T axis Horizontal V";
        e.kind = InputScript::Kind::Axis;
        if (tokens_.size() < 3) return Fail(fmt::format("missing axis name ({})", usage));
        if (!Input::AxisKnown(tokens_[2]))
            return Fail(fmt::format("unknown axis '{}' (the only axis is Horizontal)", tokens_[2]));
        double v = 0;
        if (!Number(3, "axis value", usage, v)) return false;
        if (v < -1 || v > 1) return Fail(fmt::format("axis value {} is outside -1..1", tokens_[3]));
        e.value = static_cast<float>(v);
        return End(4, usage);
    }

    std::vector<std::string_view> tokens_;
    std::string& error_;
};

}  // namespace

// All or nothing: the first bad line gives null and an `error` of the form file:line: reason. A
// text with only blanks and comments gives a script without events.
std::unique_ptr<InputScript> InputScript::Parse(std::string_view text, std::string_view fileName,
                                                std::string& error) {
    auto script = std::make_unique<InputScript>();
    int lineNumber = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so the number matches what an editor
        // shows.
        ++lineNumber;
        std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // The last line may lack a '\n'. Then `eol` is npos and `eol + 1` would wrap to 0,
        // removing nothing and looping forever, so the whole rest is dropped instead.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);

        std::vector<std::string_view> tokens = Tokens(line);
        if (tokens.empty()) continue;
        Event e;
        std::string why;
        if (!LineParser(std::move(tokens), why).Parse(e)) {
            error = fmt::format("{}:{}: {}", fileName, lineNumber, why);
            return nullptr;
        }
        script->events_.push_back(e);
    }
    // Lines may be in any order, but ApplyUntil stops at the first event that is not yet due and
    // so needs rising times. The stable sort keeps file order at equal times, so a down written
    // before an up at 1.0 s stays first.
    std::stable_sort(script->events_.begin(), script->events_.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    return script;
}

std::unique_ptr<InputScript> InputScript::Load(const std::filesystem::path& file, std::string& error) {
    // A directory opens as a stream that reads nothing, which would pass for an empty script.
    std::error_code ec;
    // Passing `ec` keeps this from throwing; if the path cannot be examined the result is false
    // and the open below reports the problem.
    if (std::filesystem::is_directory(file, ec)) {
        error = fmt::format("{}: is a directory, not an input script", file.string());
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot open the input script", file.string());
        return nullptr;
    }
    std::ostringstream text;
    // An empty file sets the fail bit on `text`, not on `in`. As the state of `text` is not looked
    // at, such a file becomes a script without events.
    text << in.rdbuf();
    if (in.bad()) {
        error = fmt::format("{}: cannot read the input script", file.string());
        return nullptr;
    }
    return Parse(text.str(), file.string(), error);
}

void InputScript::Pump(Input& input) {
    // Real time since start rather than Time::unscaledTime(): it is not capped per frame, so an
    // event lands at its time even with a frame delta above the engine's cap.
    ApplyUntil(input, Time::realtimeSinceStartup());
}

// Plays everything that came due since the last call, in order, so a down and an up closer
// together than one frame arrive in the same call. With the slack, an event at 1.0 s plays when
// the clock reads 0.9999995.
void InputScript::ApplyUntil(Input& input, double now) {
    while (next_ < events_.size() && events_[next_].time <= now + kClockSlack) Apply(input, events_[next_++]);
}

// Script positions count from the bottom-left, so y is flipped: on a 720 pixel high screen a y of
// 100 becomes 620.
void InputScript::Apply(Input& input, const Event& e) {
    const float w = static_cast<float>(input.screenWidth()), h = static_cast<float>(input.screenHeight());
    // SDL reports window coordinates from the top-left corner.
    const int px = static_cast<int>(std::lround(e.x)), py = static_cast<int>(std::lround(h - e.y));
    // Zeroed so that fields the cases below leave alone, such as the timestamp and window ID, hold
    // 0.
    SDL_Event ev{};
    switch (e.kind) {
        case Kind::KeyDown:
        case Kind::KeyUp:
            ev.type = e.kind == Kind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            ev.key.state = e.kind == Kind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
            ev.key.keysym.sym = e.key;
            // Fills in the physical key as well, found through the key's name and not the keyboard
            // layout, so code that reads either field sees the key.
            ev.key.keysym.scancode = SDL_GetScancodeFromName(SDL_GetKeyName(e.key));
            break;
        case Kind::PointerDown:
        case Kind::PointerUp:
            ev.type = e.kind == Kind::PointerDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.state = e.kind == Kind::PointerDown ? SDL_PRESSED : SDL_RELEASED;
            ev.button.clicks = 1;
            ev.button.x = px;
            ev.button.y = py;
            break;
        case Kind::PointerMove: {
            // Motion is measured from where Input has the mouse now, flipped like the target. With
            // a height of 720, going from (100, 600) to (130, 580) gives xrel 30 and yrel 20,
            // positive being downwards.
            Vec2 from = input.mousePosition();
            ev.type = SDL_MOUSEMOTION;
            // SDL motion events carry the held buttons, so a move after a pointer down is marked
            // as a drag.
            ev.motion.state = input.MouseHeld(0) ? SDL_BUTTON_LMASK : 0;
            ev.motion.x = px;
            ev.motion.y = py;
            ev.motion.xrel = px - static_cast<int>(std::lround(from.x));
            ev.motion.yrel = py - static_cast<int>(std::lround(h - from.y));
            break;
        }
        case Kind::TouchDown:
        case Kind::TouchMove:
        case Kind::TouchUp:
            ev.type = e.kind == Kind::TouchDown   ? SDL_FINGERDOWN
                      : e.kind == Kind::TouchMove ? SDL_FINGERMOTION
                                                  : SDL_FINGERUP;
            ev.tfinger.touchId = 0;
            ev.tfinger.fingerId = e.finger;
            // SDL gives finger positions as fractions of the window from the top-left, not pixels.
            // At 1280x720 the point (320, 540) becomes (0.25, 0.25), without the rounding to whole
            // pixels that the mouse cases use.
            ev.tfinger.x = static_cast<float>(static_cast<double>(e.x) / w);
            ev.tfinger.y = static_cast<float>(1.0 - static_cast<double>(e.y) / h);
            ev.tfinger.pressure = e.kind == Kind::TouchUp ? 0.0f : 1.0f;
            break;
        // Returns at once because `ev` was never filled in and must not reach HandleSdlEvent.
        case Kind::Axis: input.SetAxisOverride("Horizontal", e.value); return;
    }
    input.HandleSdlEvent(ev);
}
