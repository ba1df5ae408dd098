/*
 * Plays input scripts through real engine frames and checks what a component sees, then checks the
 * parser and the file loader by themselves. SetUp plants a probe that appends one Seen per frame;
 * Run parses a script, gives it to the Input module and steps the frames. A test then turns a
 * script time into an index with FrameAt and compares that record with what it expects. The parse
 * and load tests run no frames: they look at the sorted event list or at the exact error text.
 */
#include "EngineFixture.h"
#include "Recorder.h"
#include "TempDir.h"
#include "app/InputScript.h"
#include "platform/Time.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What game code saw in one frame.
struct Seen {
    float time;  // real time since start at that frame
    bool spaceDown, spaceHeld, spaceUp;
    float axis;
    Vec2 mouse;
    bool mouseDown, mouseHeld, mouseUp;
    int touches;
    Touch touch;  // the first
};

class InputScriptTest : public ::testing::Test, public EngineFixture {
protected:
    void SetUp() override {
        Recorder::logUpdates = false;
        // The key is looked up once, when the lambda is made, and the copy is reused on each call.
        // The probe reads the same Input calls that game code uses, so both edges and held states
        // are recorded as a component meets them.
        scene.CreateObject("Probe")->AddComponent<EachFrame>()->call = [this,
                                                                        space = Input::KeyFromName("Space")] {
            const Input& in = Input::Current();
            Seen s{};
            s.time = Time::realtimeSinceStartup();
            s.spaceDown = in.KeyPressed(space);
            s.spaceHeld = in.KeyHeld(space);
            s.spaceUp = in.KeyReleased(space);
            s.axis = in.AxisRaw("Horizontal");
            s.mouse = in.mousePosition();
            s.mouseDown = in.MousePressed(0);
            s.mouseHeld = in.MouseHeld(0);
            s.mouseUp = in.MouseReleased(0);
            s.touches = in.touchCount();
            // With no touch there is nothing to fetch; the touch then keeps the zeroed value from
            // Seen s{}.
            if (s.touches > 0) s.touch = in.TouchAt(0);
            seen.push_back(s);
        };
    }

    // Runs the script through real frames of 1/60 s, the script pumped in the input module's PollInput.
    void Run(std::string_view text, int frames) {
        std::string error;
        auto script = InputScript::Parse(text, "test.input", error);
        // A fatal failure here leaves Run only. The calling test carries on, without the frames
        // having run.
        ASSERT_TRUE(script) << error;
        // Ownership passes to the Input module, so the script can't be inspected here afterwards.
        engine.Module<Input>().AddSource(std::move(script));
        Frames(frames);
    }

    // Index of the first frame at or after `t` seconds.
    std::size_t FrameAt(float t) const {
        // The small tolerance is there because summed float frame times can land just short of the
        // exact value. If no frame reaches the time the result is seen.size(), so check it before
        // using it as an index.
        for (std::size_t i = 0; i < seen.size(); ++i)
            if (seen[i].time >= t - 1e-6f) return i;
        return seen.size();
    }

    std::vector<Seen> seen;
};

TEST_F(InputScriptTest, AKeyDownAtOneSecondIsDownOnExactlyOneFrame) {
    // 150 frames are 2.5 s, enough to run past the key up at 2.0 s.
    Run("1.0 key down Space\n2.0 key up Space\n", 150);
    const std::size_t down = FrameAt(1.0f), up = FrameAt(2.0f);
    ASSERT_LT(up, seen.size());
    EXPECT_EQ(down, 59u);  // the 60th frame of 1/60 s is the first at 1.0 s
    // Every frame is checked, not just the two edges, so a press that repeats or a hold that drops
    // out fails too. The down frame already counts as held; the up frame no longer does.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(seen[i].spaceDown, i == down);
        EXPECT_EQ(seen[i].spaceHeld, i >= down && i < up);
        EXPECT_EQ(seen[i].spaceUp, i == up);
    }
}

TEST_F(InputScriptTest, EventsBetweenFramesWaitForTheNextFrame) {
    Run("0 key down Space\n0.5 key up Space\n0.501 key down Space\n", 40);
    EXPECT_TRUE(seen[0].spaceDown);  // time 0 applies on the very first frame
    const std::size_t up = FrameAt(0.5f), again = FrameAt(0.501f);
    // Frame index 29 is at 0.5 s and index 30 at about 0.517 s. An event at 0.501 s has missed the
    // first and must wait for the second, so the release and the new press are seen on separate
    // frames.
    EXPECT_EQ(again, up + 1);
    EXPECT_TRUE(seen[up].spaceUp);
    EXPECT_FALSE(seen[up].spaceHeld);
    EXPECT_TRUE(seen[again].spaceDown);
}

TEST_F(InputScriptTest, HorizontalAxisFromKeysAndOverride) {
    Run(R"(# keys give -1/0/1, the override its own value, keys win while pressed
0.1 key down D
0.2 key up D
0.3 key down Left
0.4 key down Right
0.5 key up Left
0.6 key up Right
0.7 axis Horizontal -0.35
0.8 key down D
0.9 key up D
1.0 axis Horizontal 0
)",
        70);
    struct Sample {
        float at;
        float axis;
    };
    // Each sample is taken on the frame of the event itself, so a change must show at once. At 0.4
    // s Left and Right are both held and cancel to 0; releasing Left at 0.5 s leaves Right, giving
    // 1. At 0.8 s D beats the override of -0.35, which comes back when D is released at 0.9 s.
    const std::vector<Sample> samples = {
        {0.05f, 0}, {0.1f, 1},      {0.2f, 0}, {0.3f, -1},     {0.4f, 0}, {0.5f, 1},
        {0.6f, 0},  {0.7f, -0.35f}, {0.8f, 1}, {0.9f, -0.35f}, {1.0f, 0},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE("at " + std::to_string(s.at));
        std::size_t i = FrameAt(s.at);
        ASSERT_LT(i, seen.size());
        EXPECT_FLOAT_EQ(seen[i].axis, s.axis);
    }
}

TEST_F(InputScriptTest, PointerAndTouchReachTheServiceInScreenPixels) {
    Run(R"(
0.1 pointer down 100 200
0.2 pointer move 300 50
0.3 pointer up 310 60
0.1 touch down 4 640 360
0.2 touch move 4 700 300.5
0.3 touch up 4 710 290
)",
        30);
    struct Step {
        float at;
        Vec2 mouse;
        bool down, held, up;
        int touches;
        TouchPhase phase;
        Vec2 touchAt;
    };
    using P = TouchPhase;
    // The rows at 0.15 s and 0.35 s fall between or after events, to show what persists: the
    // button stays held with no new press and the touch turns Stationary, then both are gone. A
    // lifted finger is still counted, as Ended, on the frame it lifts. The last row's phase and
    // touch position are fillers that are not compared.
    const std::vector<Step> steps = {
        {0.1f, {100, 200}, true, true, false, 1, P::Began, {640, 360}},
        {0.15f, {100, 200}, false, true, false, 1, P::Stationary, {640, 360}},
        {0.2f, {300, 50}, false, true, false, 1, P::Moved, {700, 300.5f}},
        {0.3f, {310, 60}, false, false, true, 1, P::Ended, {710, 290}},
        {0.35f, {310, 60}, false, false, false, 0, P::Canceled, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("at " + std::to_string(s.at));
        std::size_t i = FrameAt(s.at);
        ASSERT_LT(i, seen.size());
        const Seen& f = seen[i];
        EXPECT_EQ(f.mouse, s.mouse);
        EXPECT_EQ(f.mouseDown, s.down);
        EXPECT_EQ(f.mouseHeld, s.held);
        EXPECT_EQ(f.mouseUp, s.up);
        // Fatal, because the checks below read the touch and mean nothing if the count is wrong.
        ASSERT_EQ(f.touches, s.touches);
        if (s.touches == 0) continue;
        // The finger ID is the script's own number, not an index into the current touches.
        EXPECT_EQ(f.touch.fingerId, 4);
        EXPECT_EQ(f.touch.phase, s.phase);
        EXPECT_NEAR(f.touch.position.x, s.touchAt.x, 1e-3f);
        EXPECT_NEAR(f.touch.position.y, s.touchAt.y, 1e-3f);
    }
}

TEST_F(InputScriptTest, SameTimeKeepsFileOrderAndLaterLinesMaySortEarlier) {
    // Sorting by time must keep file order among equal times. If the two Space events at 0.2 s
    // were swapped, the release would come first and Space would stay held, to be released at 0.5
    // s.
    Run("0.5 key up Space\n0.2 key down Space\n0.2 key up Space\n0.2 key down Left Shift\n", 40);
    const Seen& f = seen[FrameAt(0.2f)];
    EXPECT_TRUE(f.spaceDown);
    EXPECT_TRUE(f.spaceUp);
    EXPECT_FALSE(f.spaceHeld);                  // down then up in one frame: pressed and released, not held
    EXPECT_FALSE(seen[FrameAt(0.5f)].spaceUp);  // nothing left to release
    // Left Shift is never released, so it is still held after the last frame. This also shows that
    // the third event of the same time was applied.
    EXPECT_TRUE(engine.Module<Input>().KeyHeld(Input::KeyFromName("Left Shift")));
}

TEST(InputScriptParse, CommentsBlankLinesAndNamesWithSpaces) {
    std::string error;
    auto script = InputScript::Parse(
        "# a header comment\n"
        "\n"
        "   \t\n"
        "1.5 key down Left   Shift   # trailing comment\r\n"
        "2 key up left shift\r\n"
        "+3 axis Horizontal -1\n"
        "1e-1 touch move 12 0 720",  // no final newline
        "s.input", error);
    ASSERT_TRUE(script) << error;
    const auto& ev = script->events();
    // Seven lines give four events: the comment, the empty line and the line of blanks yield none.
    // The last line, at 0.1 s, sorts to the front. Key names match whatever their case or the
    // number of spaces inside them, and a carriage return before the newline is accepted.
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].kind, InputScript::Kind::TouchMove);
    EXPECT_DOUBLE_EQ(ev[0].time, 0.1);
    EXPECT_EQ(ev[0].finger, 12);
    EXPECT_EQ(ev[1].kind, InputScript::Kind::KeyDown);
    EXPECT_EQ(ev[1].key, Input::KeyFromName("Left Shift"));
    EXPECT_EQ(ev[2].key, Input::KeyFromName("Left Shift"));
    EXPECT_EQ(ev[3].kind, InputScript::Kind::Axis);
    EXPECT_FLOAT_EQ(ev[3].value, -1);
    // Nothing has pumped the script, so its events are all still to come.
    EXPECT_FALSE(script->Finished());
}

TEST(InputScriptParse, MalformedLinesNameFileAndLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"unknown verb", "0 key down A\n1.0 jump\n",
         "bad.input:2: unknown verb 'jump' (expected key, pointer, touch or axis)"},
        {"missing verb", "\n# c\n1.0\n",
         "bad.input:3: expected a verb after the time (key, pointer, touch or axis)"},
        {"missing number", "1.0 pointer down 10\n", "bad.input:1: missing Y (T pointer down|move|up X Y)"},
        {"missing axis value", "1.0 axis Horizontal\n",
         "bad.input:1: missing axis value (T axis Horizontal V)"},
        {"bad key name", "1.0 key down Sapce\n",
         "bad.input:1: unknown key name 'Sapce' (use SDL key names such as Space, Left Shift, X)"},
        {"missing key name", "1.0 key up\n", "bad.input:1: missing key name (T key down|up NAME)"},
        {"bad key action", "1.0 key press Space\n",
         "bad.input:1: unknown key action 'press' (expected down, up)"},
        {"missing pointer action", "1.0 pointer\n", "bad.input:1: pointer needs an action (down, move, up)"},
        {"negative time", "0 key down X\n\n-0.5 key up X\n", "bad.input:3: time -0.5 is negative"},
        {"non-numeric time", "soon key down X\n", "bad.input:1: 'soon' is not a time in seconds"},
        {"infinite time", "inf key down X\n", "bad.input:1: 'inf' is not a time in seconds"},
        {"unknown axis", "1.0 axis Vertical 1\n",
         "bad.input:1: unknown axis 'Vertical' (the only axis is Horizontal)"},
        {"axis out of range", "1.0 axis Horizontal 1.5\n", "bad.input:1: axis value 1.5 is outside -1..1"},
        {"non-numeric X", "1.0 pointer move left 20\n", "bad.input:1: X 'left' is not a number"},
        {"non-numeric Y", "1.0 touch down 1 20 nan\n", "bad.input:1: Y 'nan' is not a number"},
        {"far off screen", "1.0 pointer move 1e30 20\n",
         "bad.input:1: position 1e30 20 is far off the screen (pixels from the bottom-left)"},
        {"bad finger id", "1.0 touch down -1 20 20\n",
         "bad.input:1: finger ID '-1' is not a whole number >= 0"},
        {"fractional finger id", "1.0 touch up 1.5 20 20\n",
         "bad.input:1: finger ID '1.5' is not a whole number >= 0"},
        {"missing finger id", "1.0 touch move\n",
         "bad.input:1: missing finger ID (T touch down|move|up ID X Y)"},
        {"extra token", "1.0 pointer up 1 2 3\n",
         "bad.input:1: unexpected '3' after the event (T pointer down|move|up X Y)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(InputScript::Parse(c.text, "bad.input", error), nullptr);
        EXPECT_EQ(error, c.error);
    }
}

TEST(InputScriptLoad, ReadsAFileAndNamesAMissingOne) {
    const TempDir temp("sundown-input");
    const fs::path& dir = temp.path;
    std::ofstream(dir / "run.input") << "0.5 key down X\n0.25 key down A\n";
    std::ofstream(dir / "broken.input") << "0.5 key down X\n0.25 kee down A\n";

    std::string error;
    auto script = InputScript::Load(dir / "run.input", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->events().size(), 2u);
    // A comes first because its 0.25 s sorts ahead of the 0.5 s on the line above it.
    EXPECT_EQ(script->events()[0].key, Input::KeyFromName("A"));

    EXPECT_EQ(InputScript::Load(dir / "broken.input", error), nullptr);
    EXPECT_EQ(error, (dir / "broken.input").string() +
                         ":2: unknown verb 'kee' (expected key, pointer, touch or axis)");
    // The same error string is used again; the exact match below shows that a failed load replaces
    // the old message instead of adding to it.
    EXPECT_EQ(InputScript::Load(dir / "absent.input", error), nullptr);
    EXPECT_EQ(error, (dir / "absent.input").string() + ": cannot open the input script");
}

}  // namespace
