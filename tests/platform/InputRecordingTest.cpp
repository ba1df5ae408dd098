/*
 * Checks that a run's input can be recorded, written as bytes, read back and played again. The
 * first tests work on a hand-made recording: it is encoded, decoded, cut short, corrupted and
 * saved to disk, and a failed decode must leave its target alone. The last one records a live
 * engine, passes the recording through its encoded form to a second engine, and compares what a
 * component read in Update on both sides, frame by frame.
 */
#include "EngineFixture.h"
#include "TempDir.h"
#include "platform/Input.h"
#include "platform/InputRecording.h"
#include "platform/Time.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

SDL_Event Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    // Set to an ordinary device id, since SDL marks touches made from the mouse with
    // SDL_MOUSE_TOUCHID.
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Builds six frames of mixed deltas with something on frames 0, 2, 3, 4 and 5. The truncation test
// counts on that spread, so moving an event changes what it expects.
InputRecording Sample() {
    InputRecording r;
    r.scene = "Level1";
    r.contentVersion = "0123456789abcdef";
    r.appVersion = "1.2.3";
    r.randomState = 0xDEADBEEFCAFEull;
    r.clockStart = {12.5, 13.25, 14.125, 0.0075, 1.0f, 750};
    r.deltas = {1 / 60.0f, 1 / 60.0f, 1 / 60.0f, 0.0171f, 0.0163f, 0.0163f};
    r.Add(0, Key(SDLK_RIGHT, true));
    r.Add(2, Finger(SDL_FINGERDOWN, 3, 0.25f, 0.75f));
    r.Add(3, Finger(SDL_FINGERMOTION, 3, 0.3f, 0.7f));
    r.AddAxisOverride(4, -0.5f);
    r.Add(5, Key(SDLK_RIGHT, false));
    // The length has to be given: the bytes begin with a NUL, and a string made from the bare
    // literal would be empty. Three control bytes, six letters and the last byte make 10.
    r.sections["pose"] = std::string("\0\1\2binary\xff", 10);
    return r;
}

}  // namespace

TEST(InputRecording, EncodesAndDecodesEveryPart) {
    const InputRecording a = Sample();
    InputRecording b;
    std::string error;
    ASSERT_TRUE(InputRecording::Decode(a.Encode(), b, error)) << error;
    EXPECT_EQ(b.scene, a.scene);
    EXPECT_EQ(b.contentVersion, a.contentVersion);
    EXPECT_EQ(b.appVersion, a.appVersion);
    EXPECT_EQ(b.randomState, a.randomState);
    EXPECT_EQ(b.clockStart.time, a.clockStart.time);
    EXPECT_EQ(b.clockStart.accumulator, a.clockStart.accumulator);
    EXPECT_EQ(b.clockStart.frameCount, a.clockStart.frameCount);
    EXPECT_EQ(b.deltas, a.deltas);
    EXPECT_EQ(b.events, a.events);
    EXPECT_EQ(b.sections, a.sections);
}

TEST(InputRecording, AFixedDeltaRunStaysSmall) {
    InputRecording r = Sample();
    r.deltas.assign(60 * 60 * 10, 1 / 60.0f);  // ten minutes
    // 60 * 60 * 10 is 36000 deltas, or 144000 bytes as plain floats, so the limit holds only if a
    // run of equal deltas is stored compactly.
    EXPECT_LT(r.Encode().size(), 512u);
}

TEST(InputRecording, RefusesWhatIsNotAWholeRecording) {
    const std::string good = Sample().Encode();
    std::string flipped = good;
    // Flips one bit in the middle and keeps the length, so a size check alone would not notice.
    flipped[flipped.size() / 2] ^= 0x20;
    std::string future = good;
    // The byte right after the magic carries the format number. The rest stays as it was, yet the
    // error must name the format and not call the bytes damaged.
    future[std::string_view("SUNDOWN-RUN\n").size()] = 9;
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"empty", "", "not a Sundown recording"},
        {"text", "0.5 key down Right\n", "not a Sundown recording"},
        {"the magic alone", "SUNDOWN-RUN\n", "truncated"},
        {"cut after the header", good.substr(0, 40), "damaged"},
        {"cut one byte short", good.substr(0, good.size() - 1), "damaged"},
        {"one byte changed", flipped, "damaged"},
        {"another format", future, "recording format 9"},
        {"garbage after it", good + "x", "damaged"},
    };
    for (const Case& c : cases) {
        InputRecording out;
        // A marker that would be overwritten if Decode filled its output before it had accepted
        // the whole input.
        out.scene = "untouched";
        std::string error;
        EXPECT_FALSE(InputRecording::Decode(c.bytes, out, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(out.scene, "untouched") << c.what;
    }
}

TEST(InputRecording, TruncateDropsLaterFramesAndTheirEvents) {
    InputRecording r = Sample();
    // Keeps frames 0, 1 and 2. The events on frames 0 and 2 stay; those on 3 and 5 and the axis
    // override on 4 go.
    r.Truncate(3);
    EXPECT_EQ(r.frames(), 3u);
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events.back().frame, 2u);
}

TEST(InputRecording, SavesThroughATemporaryFileAndNamesTheFileOnErrors) {
    const TempDir temp("sundown-rec");
    const fs::path& dir = temp.path;
    const fs::path file = dir / "run.rec";
    std::string error;
    InputRecording first = Sample();
    ASSERT_TRUE(first.Save(file, error)) << error;
    InputRecording second = Sample();
    second.scene = "Level2";
    // Saves over the file written just before, so replacing an existing recording is covered too.
    ASSERT_TRUE(second.Save(file, error)) << error;
    // concat appends without a separator, which gives run.rec.tmp beside run.rec. It must be gone
    // once the save has succeeded.
    EXPECT_FALSE(fs::exists(fs::path(file).concat(".tmp")));
    InputRecording back;
    ASSERT_TRUE(InputRecording::Load(file, back, error)) << error;
    EXPECT_EQ(back.scene, "Level2");

    EXPECT_FALSE(first.Save(dir / "missing" / "run.rec", error));
    EXPECT_NE(error.find("missing/run.rec"), std::string::npos) << error;
    EXPECT_FALSE(InputRecording::Load(dir, back, error));
    EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(dir / "junk.rec") << "junk";
    EXPECT_FALSE(InputRecording::Load(dir / "junk.rec", back, error));
    EXPECT_NE(error.find("junk.rec: not a Sundown recording"), std::string::npos) << error;
}

// What game code reads each frame, for comparing a run with its replay.
struct Seen {
    bool rightHeld, rightDown, spaceDown;
    float axis;
    int touches;
    bool operator==(const Seen&) const = default;
};

class InputRecordingRun : public ::testing::Test {
protected:
    struct Run : EngineFixture {
        // EngineFixture is the base and so is built first; the engine exists by the time this
        // reference is bound.
        Input& input = engine.Module<Input>();
        std::vector<Seen> seen;
        Run() {
            // Read in Update, where game code reads input.
            scene.CreateObject("Probe")->AddComponent<EachFrame>()->call = [this] {
                // The callback holds this, so a Run has to stay where it was built for as long as
                // its engine runs frames.
                const Input& in = input;
                seen.push_back({in.KeyHeld(SDLK_RIGHT), in.KeyPressed(SDLK_RIGHT), in.KeyPressed(SDLK_SPACE),
                                in.AxisRaw("Horizontal"), in.touchCount()});
            };
        }
        void Frame(std::initializer_list<SDL_Event> events = {}, float dt = 1 / 60.0f) {
            // Events go in before the engine's frame, so Update sees them in that same frame.
            for (const SDL_Event& e : events) input.HandleSdlEvent(e);
            engine.Frame(dt);
        }
    };
};

TEST_F(InputRecordingRun, AReplayShowsGameCodeTheSameFramesAndKeepsLiveInputOut) {
    Run live;
    live.Frame({Key(SDLK_RIGHT, true)});      // a frame before the scene: not part of the recording
    live.input.StartRecording("Test", "v1");  // the key is held as the run starts
    live.Frame({}, 0.02f);
    live.Frame({Key(SDLK_SPACE, true)}, 0.015f);
    live.Frame({Key(SDLK_SPACE, false), Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)});
    // Right is released in the next frame, so the axis falls from the key's 1 to this override of
    // -0.25, and the replay has to reproduce both.
    live.input.SetAxisOverride("Horizontal", -0.25f);
    live.Frame({Key(SDLK_RIGHT, false)});
    live.Frame({Finger(SDL_FINGERUP, 1, 0.5f, 0.5f)});
    live.Frame();
    const InputRecording& rec = *live.input.recording();
    ASSERT_EQ(rec.frames(), 6u);
    EXPECT_EQ(rec.deltas[0], 0.02f);
    EXPECT_EQ(rec.clockStart.frameCount, 1);
    EXPECT_EQ(rec.scene, "Test");

    Run replay;
    auto copy = std::make_shared<InputRecording>();
    std::string error;
    // Going through the encoded bytes makes the replay depend on what is stored, not on state
    // shared with the live run.
    ASSERT_TRUE(InputRecording::Decode(rec.Encode(), *copy, error)) << error;
    replay.input.Replay(copy);
    EXPECT_TRUE(replay.input.replaying());
    // Live presses while it plays change nothing; the recorded frames come out as they went in.
    for (std::size_t i = 0; i < rec.frames(); ++i)
        replay.Frame({Key(SDLK_SPACE, true), Key(SDLK_SPACE, false)});
    // Skips the first entry, seen in the frame before recording began; the six left match the six
    // recorded frames.
    std::vector<Seen> expected(live.seen.begin() + 1, live.seen.end());
    // The held key arrives as a press on the first frame: the replay's process held nothing.
    expected[0].rightDown = true;
    EXPECT_EQ(replay.seen, expected);
    // Played out, the devices take over.
    replay.Frame({Key(SDLK_SPACE, true)});
    EXPECT_FALSE(replay.input.replaying());
    EXPECT_TRUE(replay.seen.back().spaceDown);
}
