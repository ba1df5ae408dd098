// A rebinding made in the game's own settings panel, through the binary: pause with Esc, open the
// settings, click Jump's key and press J. The next launches with the same data directory jump on J
// and no longer on Space.
#include "e2e/SundownRun.h"

#include <string>

namespace {

using json = nlohmann::json;

class KeyBindingRun : public SundownRun {
protected:
    json Launch(const std::string& script, double seconds) {
        Write("input.txt", script);
        const std::string dump = Path("dump.json");
        Result r = Run("--headless --scene Level1 --seconds " + std::to_string(seconds) + " --input " +
                       Path("input.txt") + " --data-dir " + Path("data") + " --dump " + dump);
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(ReadFile(dump));
    }
    static bool Grounded(const json& dump) {
        for (const json& o : dump["objects"])
            if (o["path"] == "Rider")
                for (const json& c : o["components"])
                    if (c["type"] == "AnimalMotor") return c["fields"]["IsGrounded"];
        ADD_FAILURE() << "no rider in the dump";
        return false;
    }
};

TEST_F(KeyBindingRun, JumpReboundInTheSettingsHoldsForTheNextLaunches) {
    // Pixels from the bottom-left of the 1280x720 screen: the pause menu's Settings button, then
    // Jump's key on the settings card.
    const json bound = Launch(
        "0.3 key down Escape\n0.35 key up Escape\n"
        "0.6 pointer down 640 400\n0.65 pointer up 640 400\n"
        "0.9 pointer down 680 210\n0.95 pointer up 680 210\n"
        "1.2 key down J\n1.25 key up J\n",
        1.5);
    EXPECT_EQ(bound["prefs"]["Key_Jump"], "J");
    EXPECT_EQ(bound["prefs"]["Key_Dash"], "X") << "the other keys are kept as they were";
    EXPECT_FLOAT_EQ(bound["timeScale"].get<float>(), 0) << "still paused behind the settings";

    EXPECT_TRUE(Grounded(Launch("1.0 key down Space\n1.1 key up Space\n", 1.3))) << "Space jumps no more";
    EXPECT_FALSE(Grounded(Launch("1.0 key down J\n1.1 key up J\n", 1.3))) << "J jumps";
}

}  // namespace
