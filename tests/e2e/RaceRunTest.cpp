// Racing Level1 through the binary, one data directory for the whole series as a player keeps it:
// the first win sets the best, a faster one replaces it, a slower one does not; the ghost of the
// best run rides along without changing anything of the player's run; the best run replays to the
// same time; a broken best-run file is ignored with a warning. A level built from the kit is raced
// the same way.
#include "e2e/SundownRun.h"

#include <fmt/format.h>

#include <sstream>
#include <string>

namespace {

using json = nlohmann::json;

// Held right from the start; three sword taps at the barricade's dummy open the way; then onto the
// mesa, over the gap and onto the crate; stopped before the last barricade, an arrow into the target
// behind it opens the way to the finish.
const std::string kFast =
    "0.2 key down Right\n"
    "7.20 pointer down 700 420\n7.25 pointer up 700 420\n"
    "7.85 pointer down 700 420\n7.90 pointer up 700 420\n"
    "8.50 pointer down 700 420\n8.55 pointer up 700 420\n"
    "10.18 key down Space\n10.28 key up Space\n"
    "14.85 key down Space\n14.95 key up Space\n20.75 key down Space\n20.85 key up Space\n"
    "23.42 key up Right\n24.72 pointer down 640 420\n25.17 pointer move 552.5 337.8\n"
    "25.52 pointer up 552.5 337.8\n25.82 key down Right\n";

// The same ride a second late, after a tap on the run key: that starts the clock, not the horse.
std::string Late(const std::string& script) {
    std::string out = "0.2 key down Left Shift\n0.3 key up Left Shift\n";
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        const std::size_t space = line.find(' ');
        out += fmt::format("{:.3f}{}\n", std::stod(line.substr(0, space)) + 1.0, line.substr(space));
    }
    return out;
}
const std::string kSlow = Late(kFast);
constexpr double kRideSeconds = 32;

class RaceRun : public SundownRun {
protected:
    json Ride(const std::string& script, double seconds = kRideSeconds) {
        Write("ride.txt", script);
        const Result r = Run(fmt::format("--headless {} --scene {} --seconds {} --input {} --data-dir {} --dump {}",
                                         contentArg, scene, seconds, Path("ride.txt"), Path("data"),
                                         Path("dump.json")));
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(ReadFile(dir / "dump.json"));
    }
    json Fields(const json& dump, const std::string& path, const std::string& type) const {
        for (const json& o : dump["objects"])
            if (o["path"] == kit + path)
                for (const json& c : o["components"])
                    if (c["type"] == type) return c["fields"];
        ADD_FAILURE() << "no " << type << " on " << kit + path;
        return json::object();
    }
    std::string TimeLine(const json& dump) const {
        return Fields(dump, "ResultCanvas/ResultPanel/ResultBox/ResultTime", "Text")["text"];
    }
    float RunTime(const json& dump) const { return Fields(dump, "Race", "RaceTimer")["runTime"]; }
    // The rider's whole tree, as the dump shows it.
    static json RiderTree(const json& dump) {
        json tree = json::array();
        for (const json& o : dump["objects"]) {
            const std::string path = o["path"];
            if (path == "Rider" || path.starts_with("Rider/")) tree.push_back(o);
        }
        return tree;
    }
    static int GhostPieces(const json& dump) {
        int n = 0;
        for (const json& o : dump["objects"]) n += std::string(o["path"]).starts_with("Ghost") ? 1 : 0;
        return n;
    }
    std::string BestFile() const { return ReadFile(dir / "data" / "runs" / (scene + ".run")); }

    std::string scene = "Level1";
    std::string kit;  // where the level keeps the kit's objects: Level1 holds its own at the root
    std::string contentArg;
};

TEST_F(RaceRun, TheBestOnlyImprovesAndItsGhostChangesNothing) {
    const json slow = Ride(kSlow);
    const float slowTime = RunTime(slow);
    EXPECT_GT(slowTime, 15.0f);
    EXPECT_EQ(TimeLine(slow), fmt::format("Time {:.2f} s  \u2014  New best!", slowTime));
    EXPECT_EQ(slow["prefs"]["BestTime_Level1"].get<float>(), slowTime);
    EXPECT_EQ(GhostPieces(slow), 0);

    const json fast = Ride(kFast);
    const float fastTime = RunTime(fast);
    EXPECT_NEAR(slowTime - fastTime, 1.0f, 0.05f);  // the wait at the start, no more
    EXPECT_EQ(TimeLine(fast), fmt::format("Time {:.2f} s  \u2014  New best!", fastTime));
    EXPECT_EQ(fast["prefs"]["BestTime_Level1"].get<float>(), fastTime);
    EXPECT_GT(GhostPieces(fast), 10);  // it raced the slow run's ghost
    const std::string bestRun = BestFile();

    // Slower again, racing the fast ghost: no new best, and the rider rides exactly as it did
    // without a ghost.
    const json again = Ride(kSlow);
    EXPECT_EQ(RunTime(again), slowTime);
    EXPECT_EQ(TimeLine(again), fmt::format("Time {:.2f} s  \u2014  Best {:.2f} s", slowTime, fastTime));
    EXPECT_EQ(again["prefs"]["BestTime_Level1"].get<float>(), fastTime);
    EXPECT_EQ(BestFile(), bestRun);
    EXPECT_GT(GhostPieces(again), 10);
    EXPECT_EQ(RiderTree(again), RiderTree(slow));
    // The ghost finished with its run, a second before the player's.
    EXPECT_TRUE(Fields(again, "Race", "GhostRider")["ghostFinished"].get<bool>());

    // The best run plays back to the same finish, and a replay is no new best.
    const Result replay = Run(fmt::format("--headless --replay {} --data-dir {} --dump {}",
                                          (dir / "data" / "runs" / "Level1.run").string(), Path("data"),
                                          Path("replayed.json")));
    ASSERT_EQ(replay.status, 0) << replay.err;
    const json replayed = json::parse(ReadFile(dir / "replayed.json"));
    EXPECT_EQ(RunTime(replayed), fastTime);
    EXPECT_TRUE(Fields(replayed, "LevelFlow", "CowboyWinLosePanel")["panelAlreadyShown"].get<bool>());
    EXPECT_EQ(BestFile(), bestRun);
}

TEST_F(RaceRun, ABrokenBestRunFileIsIgnoredWithAWarning) {
    Ride(kFast);
    const std::string good = BestFile();
    Write("data/runs/Level1.run", good.substr(0, good.size() / 3));
    const json broken = Ride(kSlow, 3);
    EXPECT_EQ(GhostPieces(broken), 0);
    int warnings = 0;
    for (const json& line : broken["log"]["lines"])
        warnings += std::string(line["message"]).find("GhostRider:") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

// A level built from the kit gets the race from it: the timer, the best time and its run, the time
// line on the result panel and the ghost. Level2, in a copy of the content with its finish line a
// few seconds' ride from the start.
TEST_F(RaceRun, ALevelBuiltFromTheKitIsRaced) {
    std::filesystem::copy(std::filesystem::path(SUNDOWN_SOURCE_DIR) / "content", dir / "content",
                          std::filesystem::copy_options::recursive);
    json level = json::parse(ReadFile(dir / "content" / "scenes" / "Level2.json"));
    for (json& o : level["objects"])
        if (o.value("id", "") == "finish") o["transform"]["position"] = {9, 1};
    Write("content/scenes/Level2.json", level.dump(1));
    scene = "Level2";
    kit = "LevelKit/";
    contentArg = "--content " + Path("content");

    const std::string ride = "0.2 key down Right\n0.2 key down Left Shift\n";
    const json first = Ride(ride, 4);
    const float firstTime = RunTime(first);
    EXPECT_GT(firstTime, 1.0f);
    EXPECT_EQ(Fields(first, "ResultCanvas/ResultPanel/ResultBox/ResultTitle", "Text")["text"], "YOU WIN!");
    EXPECT_EQ(TimeLine(first), fmt::format("Time {:.2f} s  \u2014  New best!", firstTime));
    EXPECT_EQ(first["prefs"]["BestTime_Level2"].get<float>(), firstTime);
    EXPECT_FALSE(BestFile().empty());

    // A start a second late is slower by that: the best stays, the time line says so, and the first
    // run's ghost rode along.
    const json second = Ride(Late(ride), 5);
    EXPECT_NEAR(RunTime(second) - firstTime, 1.0f, 0.05f);
    EXPECT_EQ(TimeLine(second),
              fmt::format("Time {:.2f} s  \u2014  Best {:.2f} s", RunTime(second), firstTime));
    EXPECT_EQ(second["prefs"]["BestTime_Level2"].get<float>(), firstTime);
    EXPECT_GT(GhostPieces(second), 10);
    EXPECT_TRUE(Fields(second, "Race", "GhostRider")["ghostFinished"].get<bool>());
}

}  // namespace
