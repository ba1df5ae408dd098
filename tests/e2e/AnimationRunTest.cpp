// Level1's animated rider through the binary: facing, the lean to the slope, the thorns' flash and
// flinch, death handing the animated pose to the ragdolls, and gallop phases in screenshots.
#include "e2e/SundownRun.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// The object that carries the Animator and is mirrored and leaned; the body pieces hang below it.
constexpr const char* kAnimator = "Rider/Graphics";
// The leg pieces whose turns stand for the pose when two frames are compared.
constexpr const char* kLegs[] = {"HorseLegFrontUpper", "HorseLegFrontLower",    "HorseLegBackUpper",
                                 "HorseLegBackLower",  "HorseLegFrontUpperFar", "HorseLegBackUpperFar"};

// Every look at the game is a fresh run of the binary from the start, stopped at a chosen frame or
// second. The tests compare moments by running the same script for different lengths, so they
// depend on equal scripts giving equal runs.
class AnimationRun : public SundownRun {
protected:
    // What one run left behind: its objects by path and its log messages in order. The references
    // handed out by the lookups point into it, so it has to outlive them.
    struct Dump {
        // Keyed by full path, so of two objects with the same path the later one in the dump is
        // kept.
        std::map<std::string, json> objects;
        std::vector<std::string> log;
        // Compares the whole message; a line that merely contains the text does not count.
        bool Logged(const std::string& line) const {
            for (const std::string& l : log)
                if (l == line) return true;
            return false;
        }
        const json& Object(const std::string& path) const {
            // Static, so the reference returned for a missing path stays valid after the call.
            static const json none = json::object();
            auto it = objects.find(path);
            if (it == objects.end()) {
                ADD_FAILURE() << "no " << path << " in the dump";
                return none;
            }
            return it->second;
        }
        const json& Component(const std::string& path, const std::string& type) const {
            // The first component of the type wins if an object has several.
            for (const json& c : Object(path)["components"])
                if (c["type"] == type) return c;
            static const json none = json::object();
            ADD_FAILURE() << path << " has no " << type;
            return none;
        }
        const json& Fields(const std::string& path, const std::string& type) const {
            return Component(path, type)["fields"];
        }
        float Rotation(const std::string& path) const { return Object(path)["rotation"]; }
        // A piece's turn relative to the graphics it hangs under (the rest pose is 0).
        float PieceTurn(const std::string& name) const {
            // Subtracting the graphics' rotation takes out the lean to the slope: graphics at 7
            // and a piece at 350 give -17, the piece's own turn.
            return DeltaAngle(Rotation(kAnimator), Rotation(std::string(kAnimator) + "/Pieces/" + name));
        }
    };

    // The turn from a to b in degrees, above -180 and up to 180. fmod keeps the sign, so the
    // remainder lies between -360 and 360 and one correction is enough: from 350 to 10 is -340,
    // which becomes 20.
    static float DeltaAngle(float a, float b) {
        float d = std::fmod(b - a, 360.0f);
        if (d > 180) d -= 360;
        if (d <= -180) d += 360;
        return d;
    }

    // Runs Level1 with `script` for a number of frames (or seconds) and reads the dump.
    Dump RunFor(const std::string& script, const std::string& until, const std::string& extra = "") {
        Write("input.txt", script);
        // Each run overwrites the same input and dump files, so the dump is read into memory
        // before this returns.
        const std::string dump = Path("dump.json");
        Result r = Run("--headless --scene Level1 " + until + " --input " + Path("input.txt") +
                       " --data-dir " + Path("data") + " --dump " + dump + " " + extra);
        // An expectation rather than an assertion, since googletest's fatal assertions need a
        // function returning void.
        EXPECT_EQ(r.status, 0) << r.err;
        Dump d;
        json doc = json::parse(ReadFile(dump));
        for (const json& o : doc["objects"]) d.objects[o["path"]] = o;
        for (const json& line : doc["log"]["lines"]) d.log.push_back(line["message"]);
        return d;
    }
    Dump Frames(const std::string& script, int frames) {
        return RunFor(script, "--frames " + std::to_string(frames));
    }
    Dump Seconds(const std::string& script, double seconds) {
        return RunFor(script, "--seconds " + std::to_string(seconds));
    }
    // The first frame (of at most `limit`) whose dump holds the log line.
    int FirstFrameLogging(const std::string& script, const std::string& line, int from, int limit) {
        // The longest run decides whether there is anything to find; -1 means the line never came.
        if (!Frames(script, limit).Logged(line)) return -1;
        int lo = from, hi = limit;  // lo does not log it (or is the start), hi does
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            (Frames(script, mid).Logged(line) ? hi : lo) = mid;
        }
        return hi;
    }
};

TEST_F(AnimationRun, RidingLeftForASecondFacesLeft) {
    // The key is held from 0.5 to 1.5 s, and the run ends a tenth of a second after its release.
    const Dump d = Seconds("0.5 key down Left\n1.5 key up Left\n", 1.6);
    EXPECT_EQ(d.Fields("Rider", "AnimalMotor")["FacingRight"], false);
    // The graphics face left by a negative x scale, so the motor's flag and the drawn side are
    // checked separately.
    EXPECT_LT(d.Object(kAnimator)["scale"][0].get<float>(), 0);
    // Let go, it keeps facing left.
    const Dump later = Seconds("0.5 key down Left\n1.5 key up Left\n", 2.5);
    EXPECT_LT(later.Object(kAnimator)["scale"][0].get<float>(), 0);
    const Dump right = Seconds("0.5 key down Right\n", 1.5);
    EXPECT_EQ(right.Fields("Rider", "AnimalMotor")["FacingRight"], true);
    EXPECT_GT(right.Object(kAnimator)["scale"][0].get<float>(), 0);
}

TEST_F(AnimationRun, TheGraphicsLeanToTheSlope) {
    // Level1's first slope climbs from (8, -2) to (16, -1); walking, the rider is on it from about 3.7 s.
    const float slope = std::atan2(1.0f, 8.0f) * 57.2958f;
    const Dump flat = Seconds("0.5 key down Right\n", 1.5);
    EXPECT_NEAR(flat.Rotation(kAnimator), 0, 1);
    const Dump on = Seconds("0.5 key down Right\n", 5);
    const float x = on.Object("Rider")["position"][0];
    // Asserted before the lean: the slope runs from x 8 to 16, and near either end or off it the
    // angle would prove nothing.
    ASSERT_GT(x, 10.5f) << "a second or more on the slope";
    ASSERT_LT(x, 15.5f);
    EXPECT_NEAR(on.Rotation(kAnimator), slope, 5);
    // The tolerance of 5 around 7.1 would let 2.1 pass; this bound makes sure the lean is clearly
    // more than flat ground gives.
    EXPECT_GT(on.Rotation(kAnimator), 3);
}

TEST_F(AnimationRun, TheThornsStartTheFlashAndTheFrontInjury) {
    const std::string script = "0.5 key down Right\n";
    // The first touch of the thorns takes 25 of 100, so this line marks the hit. The search starts
    // at frame 30, half a second in, when the key goes down.
    const int hit = FirstFrameLogging(script, "Health 75 (Rider)", 30, 240);
    ASSERT_GT(hit, 0) << "the rider never reached the thorns";
    // The dump is taken on the very frame of the hit, before the flash has time to fade.
    const Dump d = Frames(script, hit);
    const json hitColor = json::array({1.0, 0.4, 0.35, 1.0});
    for (const char* group : {"Rider/HorseColors", "Rider/CowboyColors", "Rider/FarSideColors"}) {
        const json& colour = d.Fields(group, "SpriteColorHandler")["spriteColor"];
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(colour[i].get<float>(), hitColor[i].get<float>(), 1e-3f) << group;
    }
    // The group's colour has to reach the piece's own renderer; 0.4 is the green of hitColor.
    const json& torso = d.Fields("Rider/Graphics/Pieces/HorseTorso", "SpriteRenderer")["color"];
    EXPECT_NEAR(torso[1].get<float>(), 0.4f, 1e-3f);
    const json& animator = d.Fields(kAnimator, "Animator");
    // On the hit frame the machine may still be blending into the injury, in which case it appears
    // as the next state and not yet as the current one.
    EXPECT_TRUE(animator["state"] == "InjuredFront" || animator["nextState"] == "InjuredFront")
        << animator.dump();

    // Half a second later the flash is over and the rider rides on.
    const Dump after = Frames(script, hit + 36);
    const json& back = after.Fields("Rider/FarSideColors", "SpriteColorHandler")["spriteColor"];
    // The far side returns to its own darker red of 0.75, not to the flash's 1.0.
    EXPECT_NEAR(back[0].get<float>(), 0.75f, 1e-3f);
    EXPECT_EQ(after.Fields(kAnimator, "Animator")["state"], "Locomotion");
}

TEST_F(AnimationRun, DeathStopsTheMachineAndTheRagdollsStartFromItsPose) {
    // Back and forth over the thorn bush: every pass costs 25 of 100, the fourth kills.
    const std::string script =
        "0.0 key down Right\n3.0 key up Right\n3.0 key down Left\n5.5 key up Left\n5.5 key down Right\n"
        "8.0 key up Right\n8.0 key down Left\n10.5 key up Left\n10.5 key down Right\n";
    // Looks between frame 300 and 780, that is 5 to 13 s, which leaves room for the fourth pass.
    const int death = FirstFrameLogging(script, "Dead (Rider)", 300, 13 * 60);
    ASSERT_GT(death, 0) << "the rider never died";
    // The last frame alive and the first one dead are a single frame apart, so the legs can hardly
    // have moved between them and 2 degrees is tolerance enough.
    const Dump before = Frames(script, death - 1), dead = Frames(script, death);
    EXPECT_EQ(before.Component(kAnimator, "Animator")["enabled"], true);
    EXPECT_EQ(dead.Component(kAnimator, "Animator")["enabled"], false);
    float posed = 0;
    for (const char* leg : kLegs) {
        posed = std::max(posed, std::abs(before.PieceTurn(leg)));
        // The ragdolls take over the pose the animation left, not the rest pose.
        EXPECT_NEAR(dead.PieceTurn(leg), before.PieceTurn(leg), 2) << leg;
    }
    // Without this the comparison above would also pass if both frames showed the rest pose.
    EXPECT_GT(posed, 5) << "the legs were posed by the animation before death";
}

TEST_F(AnimationRun, GallopScreenshotsShowTheLegsInDifferentPhasesFacingBothWays) {
    struct Way {
        const char* name;
        const char* script;
        float facing;
    } ways[] = {{"right", "0.3 key down Right\n0.3 key down Left Shift\n", 1},
                {"left", "0.3 key down Left\n0.3 key down Left Shift\n", -1}};
    // Both ways run the same three moments, and phases are compared only within one way.
    for (const Way& way : ways) {
        std::vector<std::vector<float>> poses;
        for (int phase = 0; phase < 3; ++phase) {
            // Three moments a sixth of a cycle apart, once the horse gallops.
            const int frames = 66 + phase * 5;
            const std::string png = Path(std::string("gallop-") + way.name + std::to_string(phase) + ".png");
            // The screenshot is timed to the run's last frame, 65 / 60 s for a run of 66, so
            // picture and dump show the same moment.
            const Dump d =
                RunFor(way.script, "--frames " + std::to_string(frames),
                       "--screenshot " + png + " --screenshot-at " + std::to_string((frames - 1) / 60.0));
            SCOPED_TRACE(std::string(way.name) + " phase " + std::to_string(phase));
            EXPECT_TRUE(std::filesystem::exists(png));
            // Confirms the horse is near full gallop; at a slower gait the frame spacing would not
            // match the cycle.
            EXPECT_GT(d.Fields(kAnimator, "Animator")["parameters"]["MovingBlend"].get<float>(), 0.7f);
            EXPECT_EQ(d.Object(kAnimator)["scale"][0].get<float>() > 0, way.facing > 0);
            std::vector<float> pose;
            for (const char* leg : kLegs) pose.push_back(d.PieceTurn(leg) * way.facing);
            poses.push_back(pose);
        }
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b) {
                // The largest difference over all legs counts, so one leg more than 10 degrees
                // apart is enough to tell two phases apart.
                float most = 0;
                for (std::size_t i = 0; i < poses[a].size(); ++i)
                    most = std::max(most, std::abs(poses[a][i] - poses[b][i]));
                EXPECT_GT(most, 10) << way.name << ": phases " << a << " and " << b << " show one pose";
            }
    }
}

}  // namespace
