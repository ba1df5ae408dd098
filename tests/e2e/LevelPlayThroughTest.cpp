// Every level ridden to its finish line through the binary, by the input script beside this file
// (tests/e2e/rides/<level>.txt): the scripts follow each level's published geometry, so content that
// makes a level impossible fails here. Screenshots of each level's start and finish go to the build
// tree's screenshots/ to look at.
#include "ReadPng.h"
#include "SundownRun.h"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

using json = nlohmann::json;

struct Level {
    const char* scene;
    double finishShot;  // when the finish line is in view, just before the win
    double seconds;     // long enough for the ride, a little over
};
void PrintTo(const Level& l, std::ostream* os) { *os << l.scene; }

const Level kLevels[] = {
    {"Level1", 28.2, 30},  // ride, jump, the sword's barricade, the bow's last barricade
    {"Level2", 24.9, 27},  // slopes, canyons, canteens
    {"Level3", 31.0, 33},  // the bow: three targets
    {"Level4", 30.3, 32},  // the sword among hazards
    {"Level5", 40.7, 43},  // everything, at sundown
};

std::vector<std::string> BuildOrder() {
    std::ifstream in(std::filesystem::path(SUNDOWN_SOURCE_DIR) / "content/build.json");
    return json::parse(in)["scenes"].get<std::vector<std::string>>();
}

class LevelPlayThrough : public SundownRun, public ::testing::WithParamInterface<Level> {
protected:
    // A run of `scene` with `script`; the screenshot is of the frame at `shotAt` (0: the last frame).
    json Play(const std::string& scene, double seconds, const std::string& script, const std::string& shot,
              double shotAt = 0) {
        const std::string at = shotAt > 0 ? fmt::format(" --screenshot-at {:.3f}", shotAt) : "";
        const Result r = Run(fmt::format(
            "--headless --scene {} --seconds {:.3f} --input {} --data-dir {} --dump {} --screenshot {}{}",
            scene, seconds, script, Path("data"), Path("dump.json"), Path(shot), at));
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(ReadFile(dir / "dump.json"));
    }
    static json Fields(const json& dump, const std::string& name, const std::string& type) {
        for (const json& o : dump["objects"])
            if (o["name"] == name)
                for (const json& c : o["components"])
                    if (c["type"] == type) return c["fields"];
        ADD_FAILURE() << "no " << type << " on " << name;
        return json::object();
    }
    static bool Active(const json& dump, const std::string& name) {
        for (const json& o : dump["objects"])
            if (o["name"] == name) return o["active"].get<bool>();
        return false;
    }
    // Keeps a screenshot in the build tree and returns it.
    Image Keep(const std::string& png) const {
        const std::filesystem::path kept = std::filesystem::path(SUNDOWN_BINARY_DIR) / "screenshots" / png;
        std::filesystem::create_directories(kept.parent_path());
        std::filesystem::copy_file(dir / png, kept, std::filesystem::copy_options::overwrite_existing);
        return ReadPng(kept);
    }
};

TEST_P(LevelPlayThrough, TheScriptedRideWinsAndSavesTheNextLevel) {
    const Level& level = GetParam();
    const std::vector<std::string> order = BuildOrder();
    const auto at = std::find(order.begin(), order.end(), level.scene);
    ASSERT_NE(at, order.end()) << level.scene << " is not in the build order";
    const int index = static_cast<int>(at - order.begin());
    const int next = index + 1 < static_cast<int>(order.size()) ? index + 1 : 1;
    const std::string script =
        (std::filesystem::path(SUNDOWN_SOURCE_DIR) / "tests/e2e/rides" / (std::string(level.scene) + ".txt"))
            .string();

    const json start = Play(level.scene, 0.5, script, std::string(level.scene) + "_start.png");
    EXPECT_EQ(start["log"]["errors"], 0);
    const Image first = Keep(std::string(level.scene) + "_start.png");
    ASSERT_EQ(first.width(), 1280);

    const json won =
        Play(level.scene, level.seconds, script, std::string(level.scene) + "_finish.png", level.finishShot);
    ASSERT_TRUE(Active(won, "ResultPanel"))
        << level.scene << ": no result panel after " << level.seconds << " s";
    EXPECT_EQ(Fields(won, "ResultTitle", "Text")["text"], "YOU WIN!");
    EXPECT_EQ(won["prefs"].value("LastUnlockedLevel", -1), next);
    EXPECT_FALSE(Fields(won, "Rider", "AnimalHealth")["isDead"].get<bool>());
    // The simulated ad network answers on its own clock, so whether a load before the win finds no
    // fill depends on the machine's speed; nothing else may go wrong.
    for (const json& line : won["log"]["lines"]) {
        if (line["level"] != "error") continue;
        EXPECT_EQ(line["message"].get<std::string>().rfind("Interstitial failed to load", 0), 0u) << line;
    }
    Keep(std::string(level.scene) + "_finish.png");
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPlayThrough, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.scene); });

// Dusk deepens from level to level: the sky at the top of each level's first frame is darker than
// the level's before it.
class LevelLook : public SundownRun {};

TEST_F(LevelLook, TheSkyDarkensFromLevelToLevel) {
    int before = 256 * 3;
    std::string previous;
    for (const std::string& scene : BuildOrder()) {
        if (scene.rfind("Level", 0) != 0) continue;
        const Result r = Run(fmt::format("--headless --scene {} --frames 2 --data-dir {} --screenshot {}",
                                         scene, Path("data"), Path(scene + ".png")));
        ASSERT_EQ(r.status, 0) << r.err;
        const Image shot = ReadPng(dir / (scene + ".png"));
        ASSERT_EQ(shot.width(), 1280);
        int light = 0;  // the mean of a stretch of the top rows, left of the buttons
        for (int x = 300; x < 700; ++x) {
            const Rgba8 sky = shot.At(x, 4);
            light += sky.r + sky.g + sky.b;
        }
        light /= 400;
        EXPECT_LT(light, before) << scene << " is no darker than " << previous;
        before = light;
        previous = scene;
    }
}

}  // namespace
