// Racing Level1 through the binary, one data directory for the whole series as a player keeps it:
// the first win sets the best, a faster one replaces it, a slower one does not; the ghost of the
// best run rides along without changing anything of the player's run; the best run replays to the
// same time; a broken best-run file is ignored with a warning. A level built from the kit is raced
// the same way.
#include "e2e/SundownRun.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
    json Ride(const std::string& script, double seconds = kRideSeconds, const std::string& data = "data") {
        Write("ride.txt", script);
        const Result r =
            Run(fmt::format("--headless {} --scene {} --seconds {} --input {} --data-dir {} --dump {}",
                            contentArg, scene, seconds, Path("ride.txt"), Path(data), Path("dump.json")));
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(ReadFile(dir / "dump.json"));
    }
    // A copy of the shipped content to change, which the rides then use.
    std::filesystem::path CopyContent(const std::string& name) {
        const std::filesystem::path copy = dir / name;
        std::filesystem::copy(std::filesystem::path(SUNDOWN_SOURCE_DIR) / "content", copy,
                              std::filesystem::copy_options::recursive);
        contentArg = "--content " + copy.string();
        return copy;
    }
    static int Warnings(const json& dump, const std::string& from) {
        int n = 0;
        for (const json& line : dump["log"]["lines"])
            n += line["level"] == "warning" && std::string(line["message"]).starts_with(from) ? 1 : 0;
        return n;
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

// A best-run file that is cut, or that was recorded with content changed since (a tuning edit in
// the rider's data), gives one warning and the level plays without a ghost.
TEST_F(RaceRun, ABestRunFileThatDoesNotFitIsIgnoredWithAWarning) {
    Ride(kFast);
    const std::string good = BestFile();
    const std::filesystem::path changed = CopyContent("changed");
    std::ofstream(changed / "assets" / "RiderData.json", std::ios::app) << "\n";
    struct Case {
        const char* what;
        std::string file;
        std::string content;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"cut", good.substr(0, good.size() / 3), "", "damaged"},
        {"other content", good, contentArg, "recorded with other content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("data/runs/Level1.run", c.file);
        contentArg = c.content;
        const json ridden = Ride(kSlow, 3);
        EXPECT_EQ(GhostPieces(ridden), 0);
        EXPECT_EQ(Warnings(ridden, "GhostRider:"), 1);
        EXPECT_NE(ridden["log"].dump().find(c.says), std::string::npos);
    }
}

// A level built from the kit gets the race from it: the timer and the run clock on the HUD, the
// best time and its run, the time line on the result panel and the ghost. Level2, in a copy of the
// content with its finish line a few seconds' ride from the start, past the first canteen, and an
// ad network that never starts, so nothing but the ghost can tell two rides apart.
TEST_F(RaceRun, ALevelBuiltFromTheKitIsRacedAndItsGhostTouchesNothing) {
    const std::filesystem::path content = CopyContent("content");
    json level = json::parse(ReadFile(content / "scenes" / "Level2.json"));
    for (json& o : level["objects"])
        if (o.value("id", "") == "finish") o["transform"]["position"] = {22, 1};
    Write("content/scenes/Level2.json", level.dump(1));
    json network = json::parse(ReadFile(content / "ads.json"));
    network["initLatencySeconds"] = 3600;
    Write("content/ads.json", network.dump());
    scene = "Level2";
    kit = "LevelKit/";

    // Mid-ride the clock shows the run's time; before the first input and after the finish it is
    // not there.
    const std::string ride = "0.2 key down Right\n0.2 key down Left Shift\n";
    const auto clock = [this](const json& dump) { return Fields(dump, "HudCanvas/RunClock", "RunClock"); };
    const json standing = Ride("", 1);
    EXPECT_FALSE(clock(standing)["shown"].get<bool>());
    const json riding = Ride(ride, 2.5);
    EXPECT_TRUE(clock(riding)["shown"].get<bool>());
    EXPECT_EQ(clock(riding)["time"], "0:02.30");
    EXPECT_EQ(Fields(riding, "HudCanvas/RunClock/Panel/Seconds", "Text")["text"], "2");
    EXPECT_EQ(Fields(riding, "HudCanvas/RunClock/Panel/Tenths", "Text")["text"], "3");

    const json first = Ride(ride, 7);
    const float firstTime = RunTime(first);
    EXPECT_GT(firstTime, 3.0f);
    EXPECT_EQ(Fields(first, "ResultCanvas/ResultPanel/ResultBox/ResultTitle", "Text")["text"], "YOU WIN!");
    EXPECT_EQ(TimeLine(first), fmt::format("Time {:.2f} s  \u2014  New best!", firstTime));
    EXPECT_EQ(first["prefs"]["BestTime_Level2"].get<float>(), firstTime);
    EXPECT_FALSE(clock(first)["shown"].get<bool>());

    // The same slower ride twice from the same saves, once with the first run's file (racing its
    // ghost) and once without it. The best stays and the time line says so.
    std::filesystem::copy(dir / "data", dir / "noghost", std::filesystem::copy_options::recursive);
    std::filesystem::remove(dir / "noghost" / "runs" / "Level2.run");
    const json raced = Ride(Late(ride), 8);
    EXPECT_NEAR(RunTime(raced) - firstTime, 1.0f, 0.05f);
    EXPECT_EQ(TimeLine(raced),
              fmt::format("Time {:.2f} s  \u2014  Best {:.2f} s", RunTime(raced), firstTime));
    EXPECT_EQ(raced["prefs"]["BestTime_Level2"].get<float>(), firstTime);
    EXPECT_GT(GhostPieces(raced), 10);
    EXPECT_TRUE(Fields(raced, "Race", "GhostRider")["ghostFinished"].get<bool>());
    const json alone = Ride(Late(ride), 8, "noghost");
    EXPECT_EQ(GhostPieces(alone), 0);
    EXPECT_EQ(Warnings(alone, "GhostRider:"), 0);
    // Everything else is the same: the rider, the canteen it took, every body, the panel.
    const auto world = [this](const json& dump) {
        json objects = json::array();
        for (const json& o : dump["objects"]) {
            const std::string path = o["path"];
            if (!path.starts_with("Ghost") && path != kit + "Race") objects.push_back(o);
        }
        return objects;
    };
    const json withGhost = world(raced), withoutGhost = world(alone);
    ASSERT_EQ(withGhost.size(), withoutGhost.size());
    for (std::size_t i = 0; i < withGhost.size(); ++i)
        EXPECT_EQ(withGhost[i], withoutGhost[i]) << withGhost[i]["path"];
    for (const json& o : withGhost) {
        if (o["path"] == "StaminaPickup1/Sprite") {
            EXPECT_FALSE(o["active"].get<bool>());  // the rider took it
        }
    }
}

}  // namespace
