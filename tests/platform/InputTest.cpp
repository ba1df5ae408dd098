/*
 * Feeds hand-made SDL events to the input service, runs an engine frame, and checks what a
 * component reads in Update. Tables drive most of the tests, and in several of them a row starts
 * from the state the previous row left, so their order matters. Covered are key and button edges,
 * the horizontal axis, the mouse, touches, loss of focus and key names. The last tests check that
 * mistaken reads, and reads with no input module in the engine, give neutral values.
 */
#include "EngineFixture.h"
#include "Recorder.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Time.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Leaves the scancode at zero, so in these tests a key is known by its keycode alone.
SDL_Event KeyEvent(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = key;
    return e;
}

// x and y are window pixels counted down from the top left, as SDL reports them. The default which
// stands for a real mouse; SDL_TOUCH_MOUSEID marks a press that SDL made up from a touch.
SDL_Event ButtonEvent(Uint8 button, bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MotionEvent(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// nx and ny are fractions of the window from its top left corner, as in SDL. In a 1280 x 720
// window, 0.75 and 0.25 come out as (960, 540) once y is turned to count upwards.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float nx, float ny, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return e;
}

// SDL's stick range is lopsided, -32768 to 32767, so the two full deflections are tested
// separately.
SDL_Event StickEvent(Sint16 value, Uint8 axis = SDL_CONTROLLER_AXIS_LEFTX) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

// For a size change, data1 and data2 are the new width and height; the focus event leaves them at
// zero.
SDL_Event WindowEvent(Uint8 what, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

class InputTest : public ::testing::Test, public EngineFixture {
protected:
    void SetUp() override {
        Recorder::logUpdates = false;
        // The probe has no callback yet. A test sets one before running frames, usually capturing
        // its own locals by reference.
        probe = scene.CreateObject("Probe")->AddComponent<EachFrame>();
    }

    // Hands `events` over before the next frame, then runs that frame.
    void Frame(std::initializer_list<SDL_Event> events = {}) {
        for (const SDL_Event& e : events) input.HandleSdlEvent(e);
        engine.Frame(1.0f / 60.0f);
    }

    // The fixture's bases are built before its members, so the engine is there when this is bound.
    Input& input = engine.Module<Input>();
    EachFrame* probe = nullptr;  // runs its callback in Update, where game code reads input
};

struct EdgeSeen {
    bool held, down, up;
    bool operator==(const EdgeSeen&) const = default;
};
// GoogleTest uses this operator to print a failed comparison, so the message shows the three flags
// by name.
std::ostream& operator<<(std::ostream& os, const EdgeSeen& s) {
    return os << "{held " << s.held << ", down " << s.down << ", up " << s.up << "}";
}

TEST_F(InputTest, KeyAndButtonEdgesLastExactlyOneFrame) {
    // Each row: what reaches the service before a frame, and what game code sees in that frame.
    struct Step {
        std::vector<bool> presses;  // true press, false release, in order
        bool repeat;                // the presses are key repeats (SDL sends them while held)
        EdgeSeen seen;
    };
    // The rows are one continuous story per device. A press and release between two frames must
    // show both edges although the key ends up not held, and press, release, press shows both
    // edges and held. The last row lets go, so the device ends released.
    const std::vector<Step> steps = {
        {{}, false, {false, false, false}},
        {{true}, false, {true, true, false}},
        {{}, false, {true, false, false}},
        {{true}, true, {true, false, false}},  // repeats are no new press
        {{false}, false, {false, false, true}},
        {{}, false, {false, false, false}},
        {{false}, false, {false, false, false}},  // a release of a key not held is nothing
        {{true, false}, false, {false, true, true}},
        {{}, false, {false, false, false}},
        {{true, false, true}, false, {true, true, true}},
        {{false}, false, {false, false, true}},
    };

    struct Device {
        const char* name;
        std::function<SDL_Event(bool down, bool repeat)> event;
        std::function<EdgeSeen()> read;
    };
    // The mouse rows drop the repeat flag, so for them the repeat step sends a plain second press
    // of a button already held. That must not count as a new press either.
    const std::vector<Device> devices = {
        {"Left Shift key", [](bool down, bool repeat) { return KeyEvent(SDLK_LSHIFT, down, repeat); },
         [shift = Input::KeyFromName("Left Shift")] {
             const Input& in = Input::Current();
             return EdgeSeen{in.KeyHeld(shift), in.KeyPressed(shift), in.KeyReleased(shift)};
         }},
        {"x key by lower-case name", [](bool down, bool repeat) { return KeyEvent(SDLK_x, down, repeat); },
         [x = Input::KeyFromName("x")] {
             const Input& in = Input::Current();
             return EdgeSeen{in.KeyHeld(x), in.KeyPressed(x), in.KeyReleased(x)};
         }},
        {"right mouse button", [](bool down, bool) { return ButtonEvent(SDL_BUTTON_RIGHT, down, 10, 10); },
         [] {
             const Input& in = Input::Current();
             // Game code numbers the buttons left 0, right 1, middle 2, while SDL has left 1,
             // middle 2, right 3. Right and middle therefore swap places on the way in.
             return EdgeSeen{in.MouseHeld(1), in.MousePressed(1), in.MouseReleased(1)};
         }},
        {"middle mouse button", [](bool down, bool) { return ButtonEvent(SDL_BUTTON_MIDDLE, down, 10, 10); },
         [] {
             const Input& in = Input::Current();
             return EdgeSeen{in.MouseHeld(2), in.MousePressed(2), in.MouseReleased(2)};
         }},
    };

    for (const Device& device : devices) {
        SCOPED_TRACE(device.name);
        EdgeSeen seen{};
        // Captures this pass's seen and device by reference, so the next pass must set a new
        // callback before it runs a frame.
        probe->call = [&] { seen = device.read(); };
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            for (bool press : steps[i].presses) input.HandleSdlEvent(device.event(press, steps[i].repeat));
            engine.Frame(1.0f / 60.0f);
            EXPECT_EQ(seen, steps[i].seen);
        }
    }
}

TEST_F(InputTest, EventsFromASourceCountForTheFrameThatPumpsThem) {
    // A source runs inside PollInput, after the frame's edges were reset: its press is seen once.
    struct PressOnce : Input::Source {
        std::int64_t atFrame;
        explicit PressOnce(std::int64_t f) : atFrame(f) {}
        void Pump(Input& in) override {
            // The frame counter has already advanced when sources are pumped: a press made at
            // count 3 is read by Update at count 3, not 4.
            if (Time::frameCount() == atFrame) in.HandleSdlEvent(KeyEvent(SDLK_SPACE, true));
        }
    };
    input.AddSource(std::make_unique<PressOnce>(3));
    std::vector<std::int64_t> downFrames;
    probe->call = [&, space = Input::KeyFromName("Space")] {
        if (Input::Current().KeyPressed(space)) downFrames.push_back(Time::frameCount());
    };
    Frames(10);
    // One entry proves two things: the press is not late, and it is not reported again in the
    // frames that follow while the key stays held.
    EXPECT_EQ(downFrames, std::vector<std::int64_t>{3});
}

TEST_F(InputTest, HorizontalAxisTakesTheStrongestOfKeysStickAndOverride) {
    struct Case {
        const char* name;
        std::vector<SDL_Keycode> held;
        Sint16 stick;
        float override_;
        float expected;
    };
    // Past the dead zone the stick is rescaled, so the axis starts from 0 at the zone's edge and
    // still reaches 1 at full deflection. With a dead zone z this is about (0.5 - z) / (1 - z).
    const float half = (16384.0f / 32767.0f - Input::kStickDeadZone) / (1 - Input::kStickDeadZone);
    // The largest magnitude wins, sign included: an override of -0.9 beats a stick at half right.
    // A key counts as a full 1 and wins a tie, so Left gives -1 against a stick at full right.
    // Opposite keys cancel to 0 and let the override of 0.4 through. The stick's -32768 is
    // slightly more than 32767 in size, yet must still read as -1.
    const std::vector<Case> cases = {
        {"nothing", {}, 0, 0, 0},
        {"D", {SDLK_d}, 0, 0, 1},
        {"right arrow", {SDLK_RIGHT}, 0, 0, 1},
        {"A", {SDLK_a}, 0, 0, -1},
        {"left arrow", {SDLK_LEFT}, 0, 0, -1},
        {"D and right arrow", {SDLK_d, SDLK_RIGHT}, 0, 0, 1},
        {"A and D", {SDLK_a, SDLK_d}, 0, 0, 0},
        {"left and right arrows", {SDLK_LEFT, SDLK_RIGHT}, 0, 0, 0},
        {"A and right arrow", {SDLK_a, SDLK_RIGHT}, 0, 0, 0},
        {"other keys", {SDLK_w, SDLK_SPACE}, 0, 0, 0},
        {"stick inside dead zone", {}, 3000, 0, 0},
        {"stick half right", {}, 16384, 0, half},
        {"stick full left", {}, -32768, 0, -1},
        {"stick full right", {}, 32767, 0, 1},
        {"override alone", {}, 0, 0.4f, 0.4f},
        {"override negative", {}, 0, -0.25f, -0.25f},
        {"override clamped", {}, 0, 3.0f, 1},
        {"key beats override", {SDLK_a}, 0, 0.4f, -1},
        {"both directions give override back", {SDLK_a, SDLK_d}, 0, 0.4f, 0.4f},
        {"stronger stick beats override", {}, 32767, -0.5f, 1},
        {"stronger override beats stick", {}, 16384, -0.9f, -0.9f},
        {"key beats full stick", {SDLK_LEFT}, 32767, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (SDL_Keycode k : c.held) input.HandleSdlEvent(KeyEvent(k, true));
        // Stick and override keep their value until they are set again, so both are sent for each
        // row, zeros included, to clear what the row before left.
        input.HandleSdlEvent(StickEvent(c.stick));
        EXPECT_TRUE(input.SetAxisOverride("Horizontal", c.override_));
        // Lies outside the axis range, so a callback that did not run fails the check.
        float seen = 99;
        probe->call = [&] { seen = Input::Current().AxisRaw("Horizontal"); };
        engine.Frame(1.0f / 60.0f);
        EXPECT_NEAR(seen, c.expected, 1e-5f);
        // Lets go of the row's keys; otherwise they would still be held in the next row and
        // outvote its stick or override.
        for (SDL_Keycode k : c.held) input.HandleSdlEvent(KeyEvent(k, false));
    }
}

TEST_F(InputTest, StickIgnoresOtherAxesAndStopsWhenItsControllerGoes) {
    input.HandleSdlEvent(StickEvent(32767));
    // If the vertical axis were taken for the horizontal one, this full deflection would turn the
    // result below from 1 to -1.
    input.HandleSdlEvent(StickEvent(-32768, SDL_CONTROLLER_AXIS_LEFTY));
    // Read straight after the events with no frame between: stick changes reach the axis at once,
    // unlike edges, which belong to a frame.
    EXPECT_FLOAT_EQ(input.AxisRaw("Horizontal"), 1);
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 7;
    input.HandleSdlEvent(removed);
    EXPECT_FLOAT_EQ(input.AxisRaw("Horizontal"), 0);
}

TEST_F(InputTest, MousePositionIsFlippedToTheBottomLeft) {
    struct Case {
        SDL_Event event;
        Vec2 expected;
    };
    // y is flipped as height - y, starting from a height of 720: 720 - 700 = 20. A resize does not
    // convert the stored position again, so it stays at (5, 0), and the next motion uses the new
    // height: 600 - 100 = 500. The rows share one window and must stay in this order.
    const std::vector<Case> cases = {
        {MotionEvent(0, 0), {0, 720}},
        {MotionEvent(640, 360), {640, 360}},
        {MotionEvent(100, 700), {100, 20}},
        {ButtonEvent(SDL_BUTTON_LEFT, true, 1279, 719), {1279, 1}},
        {ButtonEvent(SDL_BUTTON_LEFT, false, 5, 720), {5, 0}},
        {WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), {5, 0}},  // position stays
        {MotionEvent(100, 100), {100, 500}},                            // against the new height
        {MotionEvent(300, 300, SDL_TOUCH_MOUSEID), {100, 500}},         // touch emulation ignored
        {ButtonEvent(SDL_BUTTON_LEFT, true, 1, 1, SDL_TOUCH_MOUSEID), {100, 500}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        Vec2 seen;
        probe->call = [&] { seen = Input::Current().mousePosition(); };
        Frame({cases[i].event});
        EXPECT_EQ(seen, cases[i].expected);
    }
    EXPECT_FALSE(input.MouseHeld(0));  // the emulated press did not count
    EXPECT_EQ(input.screenWidth(), 800);
    EXPECT_EQ(input.screenHeight(), 600);
}

struct TouchSeen {
    int count;
    std::int64_t finger;
    TouchPhase phase;
    Vec2 position, delta;
};

TEST_F(InputTest, TouchPhasesFollowTheFinger) {
    struct Step {
        const char* what;
        std::vector<SDL_Event> events;
        int count;
        TouchPhase phase;  // of touch 0
        Vec2 position, delta;
    };
    using P = TouchPhase;
    // Positions are (nx * 1280, (1 - ny) * 720). The delta spans the whole frame, not the last
    // event: x going 0.75, 0.5, 0.25 is 960 to 320, so -640. An ended touch is still counted for
    // one frame. When down and up fall in one frame, Began comes first, at the final position and
    // with no delta, and Ended waits for the next frame so that game code sees both.
    const std::vector<Step> steps = {
        {"down", {FingerEvent(SDL_FINGERDOWN, 5, 0.5f, 0.5f)}, 1, P::Began, {640, 360}, {0, 0}},
        {"held still", {}, 1, P::Stationary, {640, 360}, {0, 0}},
        {"moved", {FingerEvent(SDL_FINGERMOTION, 5, 0.75f, 0.25f)}, 1, P::Moved, {960, 540}, {320, 180}},
        {"moved twice in a frame",
         {FingerEvent(SDL_FINGERMOTION, 5, 0.5f, 0.25f), FingerEvent(SDL_FINGERMOTION, 5, 0.25f, 0.25f)},
         1,
         P::Moved,
         {320, 540},
         {-640, 0}},
        {"motion to the same spot",
         {FingerEvent(SDL_FINGERMOTION, 5, 0.25f, 0.25f)},
         1,
         P::Stationary,
         {320, 540},
         {0, 0}},
        {"motion of another finger",
         {FingerEvent(SDL_FINGERMOTION, 9, 0.1f, 0.1f)},
         1,
         P::Stationary,
         {320, 540},
         {0, 0}},
        {"up", {FingerEvent(SDL_FINGERUP, 5, 0.25f, 0.5f)}, 1, P::Ended, {320, 360}, {0, -180}},
        {"gone", {}, 0, P::Canceled, {}, {}},
        {"down and up in one frame",
         {FingerEvent(SDL_FINGERDOWN, 6, 0.5f, 0.5f), FingerEvent(SDL_FINGERUP, 6, 0.5f, 0.75f)},
         1,
         P::Began,
         {640, 180},
         {0, 0}},
        {"its end shows next frame", {}, 1, P::Ended, {640, 180}, {0, 0}},
        {"then it is gone", {}, 0, P::Canceled, {}, {}},
        {"mouse-emulated touch ignored",
         {FingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)},
         0,
         P::Canceled,
         {},
         {}},
    };
    TouchSeen seen{};
    probe->call = [&] {
        // With no touch down, the Canceled phase and zeros come from this line and not from the
        // service; the rows with a count of 0 expect exactly these values.
        seen = {Input::Current().touchCount(), 0, P::Canceled, {}, {}};
        if (seen.count > 0) {
            Touch t = Input::Current().TouchAt(0);
            seen = {seen.count, t.fingerId, t.phase, t.position, t.deltaPosition};
        }
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (const SDL_Event& e : s.events) input.HandleSdlEvent(e);
        engine.Frame(1.0f / 60.0f);
        EXPECT_EQ(seen.count, s.count);
        EXPECT_EQ(seen.phase, s.phase);
        // Fractions scaled to pixels may round, so positions and deltas are compared within a
        // thousandth of a pixel.
        EXPECT_NEAR(seen.position.x, s.position.x, 1e-3f);
        EXPECT_NEAR(seen.position.y, s.position.y, 1e-3f);
        EXPECT_NEAR(seen.delta.x, s.delta.x, 1e-3f);
        EXPECT_NEAR(seen.delta.y, s.delta.y, 1e-3f);
    }
}

TEST_F(InputTest, SeveralFingersKeepTheirOrderAndIds) {
    std::vector<std::pair<std::int64_t, TouchPhase>> seen;
    probe->call = [&] {
        seen.clear();
        const Input& in = Input::Current();
        for (int i = 0; i < in.touchCount(); ++i)
            seen.emplace_back(in.TouchAt(i).fingerId, in.TouchAt(i).phase);
    };
    using P = TouchPhase;
    using Seen = std::vector<std::pair<std::int64_t, TouchPhase>>;
    Frame({FingerEvent(SDL_FINGERDOWN, 10, 0.1f, 0.1f)});
    Frame({FingerEvent(SDL_FINGERDOWN, 20, 0.2f, 0.2f)});
    // Touches are listed in the order they landed. Finger 10 is in its second frame without
    // moving, hence Stationary.
    EXPECT_EQ(seen, (Seen{{10, P::Stationary}, {20, P::Began}}));
    Frame({FingerEvent(SDL_FINGERUP, 10, 0.1f, 0.1f), FingerEvent(SDL_FINGERMOTION, 20, 0.3f, 0.3f)});
    // The ended finger keeps its place for this frame, so finger 20 stays at index 1 and moves to
    // 0 in the next. Game code has to follow a touch by its id, not its index.
    EXPECT_EQ(seen, (Seen{{10, P::Ended}, {20, P::Moved}}));
    Frame({FingerEvent(SDL_FINGERDOWN, 10, 0.5f, 0.5f)});  // the id comes back as a new touch
    EXPECT_EQ(seen, (Seen{{20, P::Stationary}, {10, P::Began}}));

    // Fingers beyond the capacity are dropped; the ones already down are kept.
    std::vector<SDL_Event> many;
    // Two fingers are already down, so kMaxTouches more is two beyond what fits.
    for (int f = 100; f < 100 + Input::kMaxTouches; ++f)
        many.push_back(FingerEvent(SDL_FINGERDOWN, f, 0.5f, 0.5f));
    for (const SDL_Event& e : many) input.HandleSdlEvent(e);
    Frame();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(Input::kMaxTouches));
    // The first two places still belong to the earlier fingers, so new arrivals did not push them
    // out.
    EXPECT_EQ(seen[0].first, 20);
    EXPECT_EQ(seen[1].first, 10);
}

TEST_F(InputTest, LosingFocusReleasesEverythingHeld) {
    // Key, button and finger 1 go down one frame early, so that the focus loss below meets things
    // already held.
    Frame({KeyEvent(SDLK_d, true), ButtonEvent(SDL_BUTTON_LEFT, true, 1, 1),
           FingerEvent(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
    bool keyUp = false, buttonUp = false;
    std::vector<TouchPhase> phases;
    probe->call = [&, d = Input::KeyFromName("D")] {
        const Input& in = Input::Current();
        keyUp = in.KeyReleased(d);
        buttonUp = in.MouseReleased(0);
        phases.clear();
        for (int i = 0; i < in.touchCount(); ++i) phases.push_back(in.TouchAt(i).phase);
    };
    // No release events are sent for the key, the button or the fingers. The service has to make
    // the up edges and cancels itself when focus goes, or they would stay held.
    Frame({FingerEvent(SDL_FINGERDOWN, 2, 0.5f, 0.5f), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_TRUE(keyUp);
    EXPECT_TRUE(buttonUp);
    // Finger 2 began this frame: it shows Began now and its cancel next frame.
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Canceled, TouchPhase::Began}));
    // D was still down when focus went, so a key left held would read 1 here.
    EXPECT_FLOAT_EQ(input.AxisRaw("Horizontal"), 0);
    Frame();
    EXPECT_EQ(phases, std::vector<TouchPhase>{TouchPhase::Canceled});
    Frame();
    EXPECT_TRUE(phases.empty());
}

// The lookups are SDL tables that need no SDL_Init (each test runs in its own process under CTest).
TEST(InputNames, SdlKeyNamesResolve) {
    LogCapture log;  // the unknown names complain
    struct Case {
        const char* name;
        SDL_Keycode key;
        const char* canonical;
    };
    // Lookup ignores letter case, while KeyName gives back one fixed spelling: both x and X come
    // back as X. Unknown names give key 0, whose own name is empty.
    const std::vector<Case> cases = {
        {"Space", SDLK_SPACE, "Space"},
        {"Left Shift", SDLK_LSHIFT, "Left Shift"},
        {"left shift", SDLK_LSHIFT, "Left Shift"},
        {"Right", SDLK_RIGHT, "Right"},
        {"Left", SDLK_LEFT, "Left"},
        {"X", SDLK_x, "X"},
        {"x", SDLK_x, "X"},
        {"A", SDLK_a, "A"},
        {"D", SDLK_d, "D"},
        {"Return", SDLK_RETURN, "Return"},
        {"F1", SDLK_F1, "F1"},
        {"Keypad 1", SDLK_KP_1, "Keypad 1"},
        {"Bogus", 0, ""},
        {"", 0, ""},
        {"\xc3\xa9", 0, ""},  // a character no layout-independent key carries
        {"Left Shift but far too long to be any key", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Input::KeyFromName(c.name), c.key);
        EXPECT_EQ(Input::KeyKnown(c.name), c.key != 0);
        EXPECT_EQ(Input::KeyName(c.key), c.canonical);
    }
    // The view is three characters long with a NUL in the middle. A lookup that treated it as a C
    // string would stop at the NUL and wrongly find X.
    EXPECT_EQ(Input::KeyFromName(std::string_view("X\0Y", 3)), 0);
}

TEST_F(InputTest, MistakesReadNeutralAndAreLoggedOnce) {
    LogCapture log;
    struct Reads {
        bool key, button;
        float axis;
        Touch touch;
    } reads{};
    const Input::KeyCode bogus = Input::KeyFromName("Bogus");  // resolved once, as callers do
    probe->call = [&] {
        const Input& in = Input::Current();
        reads.key = in.KeyHeld(bogus) || in.KeyPressed(bogus);
        // The first read gives false, so the || goes on to ask about -1 too: one index above the
        // range and one below it.
        reads.button = in.MouseHeld(7) || in.MousePressed(-1);
        reads.axis = in.AxisRaw("Vertical");
        reads.touch = in.TouchAt(0);
    };
    Frames(3);
    EXPECT_FALSE(reads.key);
    EXPECT_FALSE(reads.button);
    EXPECT_EQ(reads.axis, 0);
    EXPECT_EQ(reads.touch.phase, TouchPhase::Canceled);
    // The callback repeats its bad reads in three frames, yet the count stays at four, so a
    // mistake already reported is not logged again.
    EXPECT_EQ(log.Count(LogLevel::Error), 4u);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     "Input: unknown key name 'Bogus'; use an SDL key name such as Space, Left Shift or X."));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Input: unknown axis 'Vertical'; the only axis is Horizontal."));
    // Comes after the count, so nothing this call might log can disturb it.
    EXPECT_FALSE(input.SetAxisOverride("Vertical", 1));
}

TEST(InputWithoutService, AccessorsReadNeutral) {
    Engine engine;  // no input module
    // Current still gives an object that can be read when the engine has no input module, so
    // callers need no check of their own.
    const Input& in = Input::Current();
    // Resolving a name needs no input service, so the key is a real one and the false results
    // below come from the missing module.
    const Input::KeyCode space = Input::KeyFromName("Space");
    EXPECT_FALSE(in.KeyHeld(space));
    EXPECT_FALSE(in.KeyPressed(space));
    EXPECT_EQ(in.AxisRaw("Horizontal"), 0);
    EXPECT_EQ(in.mousePosition(), Vec2{});
    EXPECT_FALSE(in.MousePressed(0));
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_EQ(in.TouchAt(0).phase, TouchPhase::Canceled);
}

}  // namespace
