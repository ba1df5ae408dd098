// Level1 ridden through the binary by scripted input: keys, and pointer presses on the on-screen
// buttons, which take the whole way (input service, UI event system, buttons, input mapping); keys
// rebound in the settings card, kept across launches, and the pause menu's Restart and Quit, in
// Level1 and in a level built from the shared kit.
#include "e2e/SundownRun.h"

#include <filesystem>
#include <string>

namespace {

using json = nlohmann::json;

struct RiderState {
    float x = 0, y = 0, vx = 0;
    bool grounded = false, facingRight = false;
};

class RidingByInput : public SundownRun {
protected:
    // Runs `scene` for `seconds` with `script` as input and returns the dump.
    json Play(const std::string& script, double seconds, const std::string& scene) {
        Write("input.txt", script);
        const std::string dump = Path("dump.json");
        Result r = Run("--headless --scene " + scene + " --seconds " + std::to_string(seconds) + " --input " +
                       Path("input.txt") + " --data-dir " + Path("data") + " --dump " + dump);
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(ReadFile(dump));
    }
    // The same run, read for the rider.
    RiderState Ride(const std::string& script, double seconds, const std::string& scene = "Level1") {
        const json d = Play(script, seconds, scene);
        RiderState s;
        // Level1's rider is a root object, the later levels' sits inside the kit.
        for (const json& o : d["objects"]) {
            if (o["name"] != "Rider" || o["tag"] != "Player") continue;
            s.x = o["position"][0];
            s.y = o["position"][1];
            for (const json& c : o["components"]) {
                if (c["type"] == "Rigidbody2D") s.vx = c["fields"]["velocity"][0];
                if (c["type"] == "AnimalMotor") {
                    s.grounded = c["fields"]["IsGrounded"];
                    s.facingRight = c["fields"]["FacingRight"];
                }
            }
            return s;
        }
        ADD_FAILURE() << "no Rider in the dump";
        return s;
    }
};

constexpr float kWalk = 2.5f;

TEST_F(RidingByInput, HoldingRightWalksRightAtWalkingSpeed) {
    const std::string script = "0.5 key down Right\n3.5 key up Right\n";
    const RiderState before = Ride(script, 2.5), after = Ride(script, 3.5);
    EXPECT_NEAR(after.x - before.x, kWalk, kWalk * 0.1f);  // the last second of the three
    EXPECT_NEAR(after.vx, kWalk, kWalk * 0.1f);
    EXPECT_TRUE(after.facingRight);
    EXPECT_TRUE(after.grounded);
}

TEST_F(RidingByInput, HoldingLeftAfterwardsRidesBack) {
    const std::string script = "0.5 key down Right\n3.5 key up Right\n3.5 key down Left\n";
    const RiderState turned = Ride(script, 4.5), later = Ride(script, 5.5);
    EXPECT_NEAR(later.vx, -kWalk, kWalk * 0.1f);
    EXPECT_NEAR(later.x - turned.x, -kWalk, kWalk * 0.1f);
}

TEST_F(RidingByInput, SpaceLeavesTheGroundAndLandsAgain) {
    const std::string script = "1.0 key down Space\n1.1 key up Space\n";
    const RiderState standing = Ride("", 1.2);
    const RiderState rising = Ride(script, 1.2);
    const RiderState landed = Ride(script, 3.5);
    ASSERT_TRUE(standing.grounded);
    EXPECT_FALSE(rising.grounded);
    EXPECT_GT(rising.y, standing.y + 0.2f);
    EXPECT_TRUE(landed.grounded);
    EXPECT_NEAR(landed.y, standing.y, 0.05f);
}

// The Forward button sits at (280, 110) on the 1280x720 screen, JumpBtn at (1170, 110).
TEST_F(RidingByInput, TheOnScreenButtonsRideLikeTheKeys) {
    const RiderState byKey = Ride("0.5 key down Right\n", 3.0);
    const RiderState byMouse = Ride("0.5 pointer down 280 110\n", 3.0);
    const RiderState byTouch = Ride("0.5 touch down 0 280 110\n", 3.0);
    EXPECT_GT(byKey.x, 4);
    EXPECT_FLOAT_EQ(byMouse.x, byKey.x);
    EXPECT_FLOAT_EQ(byTouch.x, byKey.x);
    EXPECT_TRUE(byTouch.facingRight);

    const RiderState jumped = Ride("1.0 touch down 1 1170 110\n1.1 touch up 1 1170 110\n", 1.2);
    EXPECT_FALSE(jumped.grounded);
}

TEST_F(RidingByInput, ATapOnTheDragPanelDoesNotMoveTheRider) {
    const RiderState still = Ride("", 2.0);
    const RiderState tapped = Ride("1.0 touch down 0 640 400\n1.1 touch up 0 640 400\n", 2.0);
    EXPECT_FLOAT_EQ(tapped.x, still.x);
}

// Level1 has its own copy of the menus; the later levels take theirs from the kit.
const char* const kMenuScenes[] = {"Level1", "Level2"};

// A rebinding made in the game's own settings, then two more launches with the same data: pause
// with Esc, click Settings on the pause menu (640, 400), then Jump's key on the settings card
// (680, 210), and press J.
TEST_F(RidingByInput, AJumpKeyReboundInTheSettingsJumpsInTheNextLaunchesAndSpaceNoLonger) {
    for (const char* scene : kMenuScenes) {
        SCOPED_TRACE(scene);
        std::filesystem::remove_all(Path("data"));
        Ride(
            "0.3 key down Escape\n0.35 key up Escape\n0.6 pointer down 640 400\n0.65 pointer up 640 400\n"
            "0.9 pointer down 680 210\n0.95 pointer up 680 210\n1.2 key down J\n1.25 key up J\n",
            1.5, scene);
        const nlohmann::json bound = nlohmann::json::parse(ReadFile(Path("dump.json")));
        EXPECT_EQ(bound["prefs"]["Key_Jump"], "J");
        EXPECT_EQ(bound["prefs"]["Key_Dash"], "X") << "the other keys stay";
        EXPECT_FLOAT_EQ(bound["timeScale"].get<float>(), 0) << "still paused behind the settings";

        EXPECT_TRUE(Ride("1.0 key down Space\n1.1 key up Space\n", 1.2, scene).grounded)
            << "Space jumps no more";
        EXPECT_FALSE(Ride("1.0 key down J\n1.1 key up J\n", 1.2, scene).grounded) << "J jumps";
    }
}

// Ride right for a second, pause with Esc and click Restart (640, 310) or Quit (640, 220) on the
// pause menu: Restart puts the rider back at the start of a running level, Quit shows the splash.
TEST_F(RidingByInput, ThePauseMenusRestartPutsTheRiderBackAndQuitGoesToTheSplash) {
    const std::string ride =
        "0.1 key down Right\n1.1 key up Right\n1.3 key down Escape\n1.35 key up Escape\n";
    for (const char* scene : kMenuScenes) {
        SCOPED_TRACE(scene);
        const RiderState start = Ride("", 0.1, scene);
        const RiderState paused = Ride(ride, 2.0, scene);
        EXPECT_GT(paused.x, start.x + 1) << "the ride before the pause";

        const RiderState restarted =
            Ride(ride + "1.6 pointer down 640 310\n1.65 pointer up 640 310\n", 2.0, scene);
        json dump = json::parse(ReadFile(Path("dump.json")));
        EXPECT_EQ(dump["scene"]["name"], scene);
        EXPECT_FLOAT_EQ(dump["timeScale"].get<float>(), 1);
        EXPECT_NEAR(restarted.x, start.x, 0.5f);

        dump = Play(ride + "1.6 pointer down 640 220\n1.65 pointer up 640 220\n", 2.0, scene);
        EXPECT_EQ(dump["scene"]["buildIndex"], 0);
        EXPECT_FLOAT_EQ(dump["timeScale"].get<float>(), 1);
    }
}

}  // namespace
