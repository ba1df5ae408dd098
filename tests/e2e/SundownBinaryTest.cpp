// Runs the built `sundown` binary headless, as a user or a script would, and reads what it leaves.
#include "SundownRun.h"
#include "platform/render/Image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test starts the program as a separate process through the base fixture's Run, then judges
// it by exit status, captured stdout and stderr, and the files it leaves. Scripts and small
// content trees are written first, into a temporary directory that is new for each test. Runs
// within one test share that directory, so a later run replaces the earlier stdout.txt and
// stderr.txt. The expected statuses are 0 for success, 1 when --validate finds problems in the
// content, and 2 for options or files that stop a run.
class SundownBinary : public SundownRun {
protected:
    // Counts newline characters, not pieces of text: "a\nb" gives 1, and a message without a final
    // newline gives 0.
    static int Lines(const std::string& s) {
        int n = 0;
        for (char c : s) n += c == '\n';
        return n;
    }
};

TEST_F(SundownBinary, HelpAndVersionExitZero) {
    Result help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    EXPECT_NE(help.out.find("--validate"), std::string::npos);
    Result version = Run("--version");
    EXPECT_EQ(version.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(version.out.rfind("sundown ", 0), 0u) << version.out;
}

TEST_F(SundownBinary, AHeadlessRunWritesTheStateDump) {
    Result r = Run("--headless --scene Level1 --seconds 1 --dump " + Path("out.json") + " --data-dir " +
                   Path("data"));
    // Stops here on failure, because parsing an empty or absent dump below would throw and hide
    // the stderr text.
    ASSERT_EQ(r.status, 0) << r.err;
    auto dump = nlohmann::json::parse(ReadFile(dir / "out.json"));
    for (const char* key : {"scene", "frame", "time", "unscaledTime", "timeScale", "objects", "prefs", "log"})
        EXPECT_TRUE(dump.contains(key)) << key;
    EXPECT_EQ(dump["scene"]["name"], "Level1");
    EXPECT_EQ(dump["scene"]["buildIndex"], 1);
    // One second at the default step is 60 frames, so a changed default step shows up here.
    EXPECT_EQ(dump["frame"], 60);
    EXPECT_DOUBLE_EQ(dump["unscaledTime"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(dump["timeScale"].get<double>(), 1.0);
    EXPECT_TRUE(dump["prefs"].is_object());
    EXPECT_TRUE(dump["log"]["errors"].is_number());
    EXPECT_TRUE(dump["log"]["warnings"].is_number());
    EXPECT_TRUE(dump["log"]["lines"].is_array());

    // These point into dump's own array, so the loop must bind by reference and dump must stay
    // unmodified while they are used.
    const nlohmann::json* camera = nullptr;
    const nlohmann::json* mesa = nullptr;
    const nlohmann::json* rig = nullptr;
    for (const auto& o : dump["objects"]) {
        for (const char* key :
             {"path", "name", "tag", "layer", "active", "position", "rotation", "scale", "components"})
            EXPECT_TRUE(o.contains(key)) << key << " in " << o.dump();
        if (o["path"] == "Main Camera") camera = &o;
        if (o["path"] == "FollowCam") rig = &o;
        if (o["path"] == "Terrain/Mesa") mesa = &o;
    }
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(mesa, nullptr);
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ((*mesa)["layer"], "Ground");
    // The numbers are compared exactly as doubles: a dump that widened a float to
    // -1.2000000476837158 would not match.
    EXPECT_EQ((*mesa)["position"], nlohmann::json::parse("[24.0, -1.2, 0.0]"));
    // The checks take the first listed component, so putting another one ahead of it in the scene
    // breaks them.
    const auto& box = (*mesa)["components"][0];
    EXPECT_EQ(box["type"], "BoxCollider2D");
    EXPECT_EQ(box["fields"]["size"], nlohmann::json::parse("[3.0, 2.0]"));
    EXPECT_EQ(box["fields"]["friction"], 0.4);  // not in the file: the default
    const auto& cam = (*camera)["components"][0];
    EXPECT_EQ(cam["type"], "Camera");
    EXPECT_EQ(cam["enabled"], true);
    // The follow camera's rig sets the lens; its pose is the main camera's too (no shake at rest).
    const auto& lens = (*rig)["components"][0];
    EXPECT_EQ(lens["type"], "VirtualCamera");
    EXPECT_EQ(cam["fields"]["orthographicSize"], lens["fields"]["lens"]["orthographicSize"]);
    EXPECT_EQ((*camera)["position"], (*rig)["position"]);
    EXPECT_TRUE(fs::exists(dir / "data" / "prefs.sqlite"));
}

TEST_F(SundownBinary, TheSameInputsGiveTheSameDump) {
    // The lines are deliberately usable out of time order: 0.5 comes before 0.2, and the run must
    // still accept the script.
    Write("input.txt",
          "0.0 key down Right\n0.5 key up Right\n0.2 touch down 0 640 360\n0.4 touch up 0 700 360\n");
    // Both runs use the same data directory, so the second starts with whatever the first stored,
    // and that must not alter the dump either.
    const std::string args =
        "--headless --seconds 0.75 --seed 7 --input " + Path("input.txt") + " --data-dir " + Path("d");
    ASSERT_EQ(Run(args + " --dump " + Path("a.json")).status, 0);
    ASSERT_EQ(Run(args + " --dump " + Path("b.json")).status, 0);
    // A byte comparison, so anything that differs between runs, such as a wall-clock time, would
    // fail it.
    EXPECT_EQ(ReadFile(dir / "a.json"), ReadFile(dir / "b.json"));
    auto dump = nlohmann::json::parse(ReadFile(dir / "a.json"));
    EXPECT_EQ(dump["scene"]["buildIndex"], 0);  // no --scene: the boot scene
    // 0.75 s at 60 frames a second is 45.
    EXPECT_EQ(dump["frame"], 45);
}

TEST_F(SundownBinary, ValidateAcceptsTheShippedContent) {
    Result r = Run("--validate");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("content OK"), std::string::npos) << r.out;
}

// Three files each carry one fault, and a single run has to report them all, so validation may not
// stop at the first.
TEST_F(SundownBinary, ValidateListsEveryProblemAndExitsOne) {
    Write("c/build.json", R"({"scenes": ["Boot", "Level1"]})");
    Write("c/scenes/Boot.json", R"({"objects": [{"name": "A", "tag": "Nope"}]})");
    // The comma after "B" is missing. On the second line the "layer" token fills columns 16 to 22,
    // and the error is reported at its last character, hence 2:22.
    Write("c/scenes/Level1.json", "{\"objects\": [\n  {\"name\": \"B\" \"layer\": 3}\n]}");
    Write("c/ads.json", R"({"fillRate": 2})");
    Result r = Run("--validate --content " + Path("c"));
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(Path("c/scenes/Boot.json") + ": A: tag: unknown tag \"Nope\""), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(Path("c/scenes/Level1.json") + ":2:22: malformed JSON"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(Path("c/ads.json") + ": fillRate must be a number from 0 to 1"), std::string::npos)
        << r.out;
}

TEST_F(SundownBinary, BadOptionsAndFilesGetOneLineAndExitTwo) {
    // The first line is valid, so the expected ":2" shows that the message names the faulty line,
    // not just the file.
    Write("bad-input.txt", "0.0 key down Right\n1.0 jump\n");
    Write("broken/build.json", R"({"scenes": ["Boot"]})");
    Write("broken/scenes/Boot.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    Write("nobuild/scenes/Boot.json", R"({"objects": []})");
    struct Case {
        std::string args;
        std::string mentions;
    };
    // Each row pairs arguments with text the error must contain. In the frame-limit row, 1e9 s at
    // 1e-4 s a step would be 1e13 frames, more than a 32-bit count holds.
    const Case cases[] = {
        {"--bogus", "--bogus"},
        {"--seconds soon", "--seconds"},
        {"--headless --scene Nowhere", "Nowhere"},
        {"--headless --scene 9", "--scene 9"},
        {"--headless --input " + Path("missing.txt"), "missing.txt"},
        {"--headless --input " + Path("bad-input.txt"), "bad-input.txt:2"},
        {"--headless --content " + Path("absent"), "absent"},
        {"--headless --content " + Path("broken"), "unknown component type \"Nope\""},
        {"--headless --content " + Path("nobuild"), "build.json"},
        {"--headless --log-file " + dir.string(), "--log-file"},  // a directory
        {"--headless --input " + dir.string(), "is a directory"},
        {"--headless --dt 1e-12", "--dt"},
        {"--headless --dt 1e-40", "--dt"},
        {"--headless --dt 1e-4 --seconds 1e9", "frames"},
        // Output places are checked before the run, so nothing is written and nothing is lost late.
        {"--headless --dump " + Path("nowhere/out.json"), "--dump"},
        {"--headless --dump " + dir.string(), "--dump"},
        {"--headless --screenshot " + Path("nowhere/shot.png"), "--screenshot"},
        {"--headless --log-file " + Path("log.txt") + " --dump " + Path("nowhere/out.json"), "--dump"},
        {"--headless --screenshot " + Path("late.png") + " --screenshot-at 2", "after the run's end"},
    };
    for (const Case& c : cases) {
        // The single frame keeps a wrongly accepted case short, and puts the screenshot asked for
        // at 2 s past the end.
        Result r = Run(c.args + " --frames 1 --data-dir " + Path("store"));
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        EXPECT_EQ(Lines(r.err), 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << "\n" << r.err;
        // The directory is shared by all rows, so a file left by one row also fails the rows after
        // it; the first failure is the one to read.
        EXPECT_FALSE(fs::exists(dir / "store")) << "nothing may be written to the store: " << c.args;
        EXPECT_FALSE(fs::exists(dir / "late.png")) << c.args;
        EXPECT_FALSE(fs::exists(dir / "log.txt")) << c.args;
    }
}

TEST_F(SundownBinary, AScreenshotIsAPng) {
    Result r = Run("--headless --scene Level1 --seconds 1 --screenshot " + Path("shot.png") +
                   " --screenshot-at 0.5 --data-dir " + Path("d"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string png = ReadFile(dir / "shot.png");
    ASSERT_GT(png.size(), 8u);
    // The eight-byte PNG signature. The hex escape ends at P because P is not a hex digit.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(SundownBinary, ASceneIsChosenByNameOrByBuildIndexOfAnyLength) {
    struct Case {
        std::string scene;
        int buildIndex;
    };
    // Digits are read as a number, so leading zeros do not matter: "0000001" is index 1 and "000"
    // is index 0.
    const Case cases[] = {{"Level1", 1}, {"1", 1}, {"0000001", 1}, {"0", 0}, {"000", 0}};
    for (const Case& c : cases) {
        Result r = Run("--headless --frames 1 --scene " + c.scene + " --dump " + Path("out.json") +
                       " --data-dir " + Path("d"));
        ASSERT_EQ(r.status, 0) << c.scene << "\n" << r.err;
        EXPECT_EQ(nlohmann::json::parse(ReadFile(dir / "out.json"))["scene"]["buildIndex"], c.buildIndex)
            << c.scene;
    }
    // Too large for 64 bits, so it must be refused as an index and not wrap round to a scene that
    // exists.
    Result tooBig = Run("--headless --frames 1 --scene 99999999999999999999999 --data-dir " + Path("d"));
    EXPECT_EQ(tooBig.status, 2);
    EXPECT_NE(tooBig.err.find("no scene at that build index"), std::string::npos) << tooBig.err;
}

// A sky-blue camera looking at one "sky" sprite that fills the view; the content's art/ may replace it.
TEST_F(SundownBinary, ArtComesFromTheContentDirectory) {
    Write("c/build.json", R"({"scenes": ["Only"]})");
    Write("c/scenes/Only.json", R"({"objects": [
        {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "fields": {"orthographicSize": 1, "backgroundColor": "#0000FF"}}]},
        {"name": "Sky", "transform": {"scale": [20, 20, 1]},
         "components": [{"type": "SpriteRenderer", "fields": {"sprite": "sky"}}]}]})");
    // One solid colour, so scaling the sprite cannot blend in another.
    Image magenta(4, 4, Rgba8{255, 0, 255, 255});
    std::string error;
    // Write has made only c and c/scenes so far, so the art directory is created here.
    fs::create_directories(dir / "c" / "art");
    ASSERT_TRUE(magenta.SavePng(dir / "c" / "art" / "sky.png", error)) << error;
    Result r = Run("--headless --frames 2 --content " + Path("c") + " --screenshot " + Path("shot.png") +
                   " --data-dir " + Path("d"));
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0, n = 0;
    // The final 4 asks for four channels whatever the file holds, which the offset below relies
    // on; n receives the file's own count.
    unsigned char* px = stbi_load((dir / "shot.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    // Row times width plus column, times 4 bytes: in a 1280x720 image, (360 * 1280 + 640) * 4 =
    // 1845760. The cast widens the product before it can overflow an int.
    const unsigned char* mid = px + (static_cast<std::size_t>(h / 2) * w + w / 2) * 4;
    // Red tells the sprite from the camera's background, since #0000FF has none and also has full
    // blue.
    EXPECT_EQ(mid[0], 255);
    EXPECT_EQ(mid[1], 0);
    EXPECT_EQ(mid[2], 255);
    // The pixel checks are EXPECTs, which carry on after a failure, so the buffer is freed either
    // way.
    stbi_image_free(px);
}

}  // namespace
