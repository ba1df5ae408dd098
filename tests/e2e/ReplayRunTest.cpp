// Recorded runs through the binary: a scripted ride recorded with --record and played back with
// --replay ends with the rider and every body in the same state, on every playable level; recordings that do
// not fit are refused before anything runs.
#include "e2e/SundownRun.h"

#include <fmt/format.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// Keys, the on-screen drag panel (a bow draw and a tap) and the analogue axis: every kind of event.
const char* const kRide =
    "0.2 key down Right\n0.4 key down Left Shift\n1.5 key down Space\n1.6 key up Space\n"
    "2.2 key up Left Shift\n2.5 touch down 0 900 400\n3.1 touch move 0 820 360\n3.3 touch up 0 820 360\n"
    "3.6 touch down 1 900 400\n3.65 touch up 1 900 400\n3.8 key down X\n3.9 key up X\n"
    "4.2 key up Right\n4.3 axis Horizontal 0.6\n5.0 axis Horizontal 0\n";

class ReplayRun : public SundownRun {
protected:
    // A copy of the content with one more level: Level1 with the heavy crate pushed into the way
    // and the thorn bush moved onto the run, so a ride shoves a loose body and takes damage.
    void SetUp() override {
        SundownRun::SetUp();
        const std::filesystem::path content = dir / "content";
        std::filesystem::copy(std::filesystem::path(SUNDOWN_SOURCE_DIR) / "content", content,
                              std::filesystem::copy_options::recursive);
        json level = json::parse(ReadFile(content / "scenes" / "Level1.json"));
        for (json& o : level["objects"]) {
            if (o.value("id", "") == "heavyCrate") o["transform"]["position"] = {3.5, -1.5};
            if (o.value("id", "") == "thornBush") o["transform"]["position"] = {9, -2};
        }
        std::ofstream(content / "scenes" / "Crates.json") << level.dump(1);
        json build = json::parse(ReadFile(content / "build.json"));
        build["scenes"].push_back("Crates");
        std::ofstream(content / "build.json") << build.dump(1);
    }
    std::vector<std::string> PlayableLevels() {
        const json build = json::parse(ReadFile(dir / "content" / "build.json"));
        return {build["scenes"].begin() + 1, build["scenes"].end()};
    }
    json Dump(const std::string& name) { return json::parse(ReadFile(dir / name)); }
    Result Record(const std::string& scene, const std::string& extra = "") {
        Write("ride.txt", kRide);
        return Run("--headless --content " + Path("content") + " --scene " + scene +
                   " --seconds 5.5 --input " + Path("ride.txt") + " --data-dir " + Path("data1") +
                   " --dump " + Path("live.json") + " --record " + Path("run.rec") + " " + extra);
    }
};

TEST_F(ReplayRun, AReplayEndsWhereTheRecordedRunEndedOnEveryLevel) {
    for (const std::string& level : PlayableLevels()) {
        SCOPED_TRACE(level);
        const Result live = Record(level);
        ASSERT_EQ(live.status, 0) << live.err;
        // Another data directory: nothing of the first run's saves helps the second.
        const Result replay = Run("--headless --content " + Path("content") + " --replay " + Path("run.rec") +
                                  " --data-dir " + Path("data2") + " --dump " + Path("replay.json"));
        ASSERT_EQ(replay.status, 0) << replay.err;
        const json a = Dump("live.json"), b = Dump("replay.json");
        EXPECT_EQ(a["frame"], b["frame"]);
        EXPECT_EQ(a["time"], b["time"]);
        EXPECT_EQ(a["scene"], b["scene"]);
        ASSERT_EQ(a["objects"].size(), b["objects"].size());
        // The simulation's state: the rider's whole tree (wherever the level keeps it) and every
        // body. (The ad unit's state is not: the simulated network answers on its own thread, in
        // wall time.)
        std::string rider;
        for (const json& o : a["objects"])
            for (const json& c : o["components"])
                if (c["type"] == "AnimalController") rider = o["path"];
        ASSERT_FALSE(rider.empty());
        const auto simulated = [&rider](const json& o) {
            const std::string path = o["path"];
            if (path == rider || path.starts_with(rider + "/")) return true;
            for (const json& c : o["components"])
                if (c["type"] == "Rigidbody2D") return true;
            return false;
        };
        for (std::size_t i = 0; i < a["objects"].size(); ++i) {
            const json& o = a["objects"][i];
            if (!simulated(o)) continue;
            EXPECT_EQ(o, b["objects"][i]) << o["path"];
        }
        // The ride really rode: a replay of nothing would match a standing rider too.
        for (const json& o : b["objects"]) {
            if (level != "Level1" || o["path"] != rider) continue;
            EXPECT_GT(o["position"][0].get<float>(), 5.0f);
        }
    }
}

TEST_F(ReplayRun, RecordingsThatDoNotFitAreRefusedInOneLine) {
    ASSERT_EQ(Record("Level1").status, 0);
    const std::string good = ReadFile(dir / "run.rec");
    Write("cut.rec", good.substr(0, good.size() / 2));
    Write("garbage.rec", "not a run at all");
    // The same run against content changed since: a tuning edit in the rider's data.
    std::filesystem::copy(dir / "content", dir / "changed", std::filesystem::copy_options::recursive);
    std::ofstream(dir / "changed" / "assets" / "RiderData.json", std::ios::app) << "\n";
    struct Case {
        std::string args, says;
    };
    const std::vector<Case> cases = {
        {"--replay " + Path("cut.rec"), "cut.rec: damaged recording"},
        {"--replay " + Path("garbage.rec"), "garbage.rec: not a Sundown recording"},
        {"--replay " + Path("missing.rec"), "missing.rec: cannot open the recording"},
        {"--replay " + Path("run.rec") + " --content " + Path("changed"), "recorded with other content"},
        {"--replay " + Path("run.rec") + " --scene Level1", "leave out --scene"},
        {"--replay " + Path("run.rec") + " --seed 4", "leave out --seed"},
    };
    for (const Case& c : cases) {
        const Result r =
            Run("--headless --content " + Path("content") + " --data-dir " + Path("data") + " " + c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
