// Level1 fought through the binary by scripted pointer input: a held drag draws the bow and its
// release shoots, a tap swings the sword, the barricade's dummy opens the way, and the arrow pickup
// tops the quiver up to its capacity.
#include "e2e/SundownRun.h"

#include <string>

namespace {

using json = nlohmann::json;

class CombatRun : public SundownRun {
protected:
    // Runs Level1 with `script` and returns the dump.
    json Play(const std::string& script, double seconds, const std::string& extra = "") {
        Write("input.txt", script);
        const std::string dump = Path("dump.json");
        Result r = Run("--headless --scene Level1 --seconds " + std::to_string(seconds) + " --input " +
                       Path("input.txt") + " --data-dir " + Path("data") + " --dump " + dump + extra);
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(ReadFile(dump));
    }
    static const json* Object(const json& d, const std::string& path) {
        for (const json& o : d["objects"])
            if (o["path"] == path) return &o;
        ADD_FAILURE() << "no " << path << " in the dump";
        return nullptr;
    }
    static json Component(const json& d, const std::string& path, const std::string& type) {
        if (const json* o = Object(d, path))
            for (const json& c : (*o)["components"])
                if (c["type"] == type) return c;
        ADD_FAILURE() << "no " << type << " on " << path;
        return json{{"enabled", nullptr}, {"fields", json::object()}};
    }
    static json Fields(const json& d, const std::string& path, const std::string& type) {
        return Component(d, path, type)["fields"];
    }
    static int Ammo(const json& d) { return d["assets"]["Bow"]["fields"]["currentAmmo"]; }
    static bool Logged(const json& d, const std::string& message) {
        for (const json& l : d["log"]["lines"])
            if (l["message"] == message) return true;
        return false;
    }
};

// 72 pixels a world unit at the level's zoom: this drag pulls about one unit back and a little up,
// which aims down-right at the practice dummy.
constexpr const char* kShotAtTheDummy =
    "1.0 pointer down 700 300\n"
    "1.5 pointer move 628 321.6\n"
    "1.9 pointer up 628 321.6\n";

TEST_F(CombatRun, HoldDragAndReleaseShootsOneArrowIntoTheDummy) {
    const json drawn = Play(kShotAtTheDummy, 1.8);
    EXPECT_EQ(Ammo(drawn), 6);  // drawn, not yet shot
    const json preview = Component(drawn, "TrajectoryLine", "LineRenderer");
    EXPECT_EQ(preview["enabled"], true);
    EXPECT_GE(preview["fields"]["positionCount"].get<int>(), 20);
    const json released = Component(Play(kShotAtTheDummy, 2.0), "TrajectoryLine", "LineRenderer");
    EXPECT_EQ(released["enabled"], false);
    const json shot = Play(kShotAtTheDummy, 2.6);
    EXPECT_EQ(Ammo(shot), 5);
    EXPECT_TRUE(Logged(shot, "Bow shot, ammunition 5 (Rider)"));
    EXPECT_EQ(Fields(shot, "PracticeDummy", "Dummy")["health"], 40 - 7);
    // The arrow is stuck in the dummy.
    bool stuck = false;
    for (const json& o : shot["objects"])
        if (o["path"] == "PracticeDummy/Arrow" && o["active"] == true) stuck = true;
    EXPECT_TRUE(stuck);
}

TEST_F(CombatRun, ATapSwingsTheSwordAtADummyInReach) {
    const json d = Play(
        "0.2 key down Right\n0.8 key up Right\n1.6 pointer down 700 420\n1.65 pointer up 700 420\n", 2.2);
    EXPECT_TRUE(Logged(d, "Sword swing (Rider)"));
    EXPECT_EQ(Fields(d, "PracticeDummy", "Dummy")["health"], 40 - 7);
    EXPECT_EQ(Ammo(d), 6);  // a tap never shoots
}

TEST_F(CombatRun, TheBarricadesDummyOpensTheWayAndTheArrowPickupFillsTheQuiver) {
    std::string script = "0.2 key down Right\n";
    for (int i = 0; i < 9; ++i) {
        const double t = 7 + 0.7 * i;
        script += std::to_string(t) + " pointer down 700 420\n" + std::to_string(t + 0.05) +
                  " pointer up 700 420\n";
    }
    const json d = Play(script, 16);
    EXPECT_LE(Fields(d, "GateDummy", "Dummy")["health"].get<int>(), 0);
    EXPECT_EQ((*Object(d, "Barricade/Block"))["active"], false);
    const json* rider = Object(d, "Rider");
    ASSERT_NE(rider, nullptr);
    EXPECT_GT((*rider)["position"][0].get<float>(), 20.0f);  // past where the barricade stood
    // 6 arrows and a pickup of 5 against a quiver of 10.
    EXPECT_EQ(Ammo(d), 10);
    EXPECT_TRUE(Logged(d, "Bow ammunition 10 (Rider)"));
    EXPECT_EQ(Component(d, "ArrowPickup", "CircleCollider2D")["enabled"], false);
    EXPECT_EQ((*Object(d, "ArrowPickup/Sprite"))["active"], false);
}

}  // namespace
