// Level1 ridden through the binary back and forth over the thorn bush until the rider dies: the
// dump shows it dead, stopped and frozen, and its ragdolls fallen apart.
#include "e2e/SundownRun.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// Every pass over the bush costs 25 of the rider's 100; the fourth is lethal.
constexpr const char* kBackAndForth =
    "0.0 key down Right\n"
    "3.0 key up Right\n"
    "3.0 key down Left\n"
    "5.5 key up Left\n"
    "5.5 key down Right\n"
    "8.0 key up Right\n"
    "8.0 key down Left\n"
    "10.5 key up Left\n"
    "10.5 key down Right\n";

class DeathRun : public SundownRun {
protected:
    std::map<std::string, json> Objects(double seconds) {
        Write("input.txt", kBackAndForth);
        const std::string dump = Path("dump.json");
        Result r = Run("--headless --scene Level1 --seconds " + std::to_string(seconds) + " --input " +
                       Path("input.txt") + " --data-dir " + Path("data") + " --dump " + dump);
        EXPECT_EQ(r.status, 0) << r.err;
        std::map<std::string, json> objects;
        json d = json::parse(ReadFile(dump));
        for (const json& o : d["objects"]) objects[o["path"]] = o;
        log = d["log"]["lines"];
        return objects;
    }
    static const json& Fields(const json& object, const std::string& type) {
        for (const json& c : object["components"])
            if (c["type"] == type) return c["fields"];
        static const json none = json::object();
        ADD_FAILURE() << object["path"] << " has no " << type;
        return none;
    }
    int Lines(const std::string& message) const {
        int n = 0;
        for (const json& line : log) n += line["message"] == message;
        return n;
    }

    json log;
};

TEST_F(DeathRun, RidingIntoTheBushUntilDeathLeavesARagdoll) {
    std::map<std::string, json> alive = Objects(0.5);
    std::map<std::string, json> dead = Objects(13);

    const json& rider = dead.at("Rider");
    EXPECT_EQ(Fields(rider, "AnimalHealth")["currentHealth"], 0);
    EXPECT_EQ(Fields(rider, "AnimalHealth")["isDead"], true);
    EXPECT_EQ(Fields(rider, "AnimalController")["isInitialized"], false);
    EXPECT_EQ(Fields(rider, "Rigidbody2D")["bodyType"], "Kinematic");
    EXPECT_EQ(Fields(rider, "Rigidbody2D")["simulated"], false);
    EXPECT_EQ(Lines("Health 25 (Rider)"), 1);
    EXPECT_EQ(Lines("Dead (Rider)"), 1);

    // Posed, a piece keeps its offset from the rider (mirrored when the rider faces left).
    const float aliveX = alive.at("Rider")["position"][0], aliveY = alive.at("Rider")["position"][1];
    const float deadX = rider["position"][0], deadY = rider["position"][1];
    const float facing = dead.at("Rider/Graphics")["scale"][0] < 0 ? -1.0f : 1.0f;
    int bones = 0;
    for (const char* set : {"Rider/Graphics/Pieces/HorseRagdoll", "Rider/Graphics/Pieces/CowboyRagdoll"}) {
        for (const json& path : Fields(dead.at(set), "RagDoll")["bones"]) {
            SCOPED_TRACE(path.get<std::string>());
            ++bones;
            const json& piece = dead.at(path);
            EXPECT_EQ(Fields(piece, "Rigidbody2D")["bodyType"], "Dynamic");
            EXPECT_EQ(Fields(piece, "Rigidbody2D")["simulated"], true);
            EXPECT_EQ(piece["layer"], "Ragdoll");
            const json& posed = alive.at(path)["position"];
            const float px = deadX + facing * (posed[0].get<float>() - aliveX);
            const float py = deadY + (posed[1].get<float>() - aliveY);
            const float moved =
                std::hypot(piece["position"][0].get<float>() - px, piece["position"][1].get<float>() - py);
            // The piece left its pose. The horse stands on its hooves, so its pieces fall no further
            // than it tips over: a few centimetres for the legs.
            EXPECT_GT(moved, 0.05f);
        }
    }
    EXPECT_EQ(bones, 18);
}

}  // namespace
