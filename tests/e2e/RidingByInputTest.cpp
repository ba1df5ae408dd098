// Level1 ridden through the binary by scripted input: keys, and pointer presses on the on-screen
// buttons, which take the whole way (input service, UI event system, buttons, input mapping); keys
// rebound in the settings card, kept across launches.
#include "e2e/SundownRun.h"

#include <string>

namespace {

using json = nlohmann::json;

struct RiderState {
    float x = 0, y = 0, vx = 0;
    bool grounded = false, facingRight = false;
};

class RidingByInput : public SundownRun {
protected:
    // Runs Level1 for `seconds` with `script` as input and reads the rider from the dump.
    RiderState Ride(const std::string& script, double seconds) {
        Write("input.txt", script);
        const std::string dump = Path("dump.json");
        Result r = Run("--headless --scene Level1 --seconds " + std::to_string(seconds) + " --input " +
                       Path("input.txt") + " --data-dir " + Path("data") + " --dump " + dump);
        EXPECT_EQ(r.status, 0) << r.err;
        RiderState s;
        json d = json::parse(ReadFile(dump));
        for (const json& o : d["objects"]) {
            if (o["path"] != "Rider") continue;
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

// A rebinding made in the game's own settings, then two more launches with the same data: pause
// with Esc, click Settings on the pause menu (640, 400), then Jump's key on the settings card
// (680, 210), and press J.
TEST_F(RidingByInput, AJumpKeyReboundInTheSettingsJumpsInTheNextLaunchesAndSpaceNoLonger) {
    Ride(
        "0.3 key down Escape\n0.35 key up Escape\n0.6 pointer down 640 400\n0.65 pointer up 640 400\n"
        "0.9 pointer down 680 210\n0.95 pointer up 680 210\n1.2 key down J\n1.25 key up J\n",
        1.5);
    const nlohmann::json bound = nlohmann::json::parse(ReadFile(Path("dump.json")));
    EXPECT_EQ(bound["prefs"]["Key_Jump"], "J");
    EXPECT_EQ(bound["prefs"]["Key_Dash"], "X") << "the other keys stay";
    EXPECT_FLOAT_EQ(bound["timeScale"].get<float>(), 0) << "still paused behind the settings";

    EXPECT_TRUE(Ride("1.0 key down Space\n1.1 key up Space\n", 1.2).grounded) << "Space jumps no more";
    EXPECT_FALSE(Ride("1.0 key down J\n1.1 key up J\n", 1.2).grounded) << "J jumps";
}

}  // namespace
