// The HUD and the tutorial hand through the binary: a first launch teaches the bow's drag and the
// sword's tap and remembers it, a shot shows on the bow's panel, a hit on the health bar; the
// screenshots are real PNGs of the level.
#include "e2e/ReadPng.h"
#include "e2e/SundownRun.h"

#include <string>

namespace {

using json = nlohmann::json;

// The same drag the combat run shoots with: 75 px from press to release, more than the tutorial's
// 60, held long enough to draw the bow.
constexpr const char* kDrag =
    "1.0 pointer down 700 300\n"
    "1.5 pointer move 628 321.6\n"
    "1.9 pointer up 628 321.6\n";
constexpr const char* kTap = "2.5 pointer down 640 360\n2.55 pointer up 640 360\n";
constexpr const char* kBowText = "Hold and drag to aim the bow\nRelease to shoot the arrow";

class HudAndTutorialRun : public SundownRun {
protected:
    json Play(const std::string& script, double seconds, const std::string& data,
              const std::string& extra = "") {
        Write("input.txt", script);
        const std::string dump = Path("dump.json");
        Result r = Run("--headless --scene Level1 --seconds " + std::to_string(seconds) + " --input " +
                       Path("input.txt") + " --data-dir " + Path(data) + " --dump " + dump + extra);
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(ReadFile(dump));
    }
    static json Object(const json& d, const std::string& path) {
        for (const json& o : d["objects"])
            if (o["path"] == path) return o;
        ADD_FAILURE() << "no " << path << " in the dump";
        return json{{"active", nullptr}, {"components", json::array()}};
    }
    static json Fields(const json& d, const std::string& path, const std::string& type) {
        const json object = Object(d, path);
        for (const json& c : object["components"])
            if (c["type"] == type) return c["fields"];
        ADD_FAILURE() << "no " << type << " on " << path;
        return json::object();
    }
    static bool Active(const json& d, const std::string& path) { return Object(d, path)["active"] == true; }
    static std::string Step(const json& d) {
        return Fields(d, "TutorialCanvas", "TutorialHandController")["currentStep"];
    }
    static std::string Label(const json& d, const std::string& path) {
        return Fields(d, path, "Text")["text"];
    }
    static json Lamp(const json& d) { return Fields(d, "HudCanvas/BowPanel/Lamp", "UiImage")["color"]; }
};

TEST_F(HudAndTutorialRun, TheTutorialTeachesBothGesturesOnceAndIsRememberedAcrossLaunches) {
    const json first = Play("", 0.5, "data");
    EXPECT_EQ(Step(first), "ArrowDrag");
    EXPECT_TRUE(Active(first, "TutorialCanvas/Hand"));
    EXPECT_TRUE(Active(first, "TutorialCanvas/TutorialText"));
    EXPECT_EQ(Label(first, "TutorialCanvas/TutorialText"), kBowText);

    const json dragged = Play(kDrag, 2.0, "data");
    EXPECT_EQ(Step(dragged), "SwordTap");
    EXPECT_EQ(Label(dragged, "TutorialCanvas/TutorialText"), "Tap to attack with sword");
    EXPECT_TRUE(Active(dragged, "TutorialCanvas/Hand"));
    EXPECT_FALSE(dragged["prefs"].contains("ArrowSwordTutorialDone"));

    const json tapped = Play(std::string(kDrag) + kTap, 3.0, "data");
    EXPECT_EQ(Step(tapped), "Done");
    EXPECT_FALSE(Active(tapped, "TutorialCanvas/Hand"));
    EXPECT_FALSE(Active(tapped, "TutorialCanvas/TutorialText"));
    EXPECT_EQ(tapped["prefs"]["ArrowSwordTutorialDone"], 1);

    const json again = Play("", 0.5, "data");
    EXPECT_EQ(Step(again), "Done");
    EXPECT_FALSE(Active(again, "TutorialCanvas/Hand"));
    EXPECT_FALSE(Active(again, "TutorialCanvas/TutorialText"));

    const json fresh = Play("", 0.5, "other");
    EXPECT_EQ(Step(fresh), "ArrowDrag") << "another data directory is another player";
}

// Once done, the settings card's "Replay tutorial" starts it again at the bow step and puts the card
// away, whichever way the card was opened (the corner button, or the pause menu's sound button,
// which pauses the game until the replay closes the menu).
TEST_F(HudAndTutorialRun, TheSettingsCardReplaysADoneTutorial) {
    const std::string done = std::string(kDrag) + kTap;
    ASSERT_EQ(Step(Play(done, 3.0, "data")), "Done");
    const json idle = Play("", 0.5, "data");
    ASSERT_EQ(Step(idle), "Done");
    const std::string pause = PressCentre(Fields(idle, "MenuCanvas/PauseBtn", "RectTransform"), 1.0);
    const json paused = Play(pause, 1.6, "data");
    EXPECT_EQ(paused["timeScale"], 0.0);
    const struct {
        const char* name;
        std::string open;  // presses that bring up the settings card by 2.0 s
    } cases[] = {
        {"corner button", PressCentre(Fields(idle, "MenuCanvas/SettingsBtn", "RectTransform"), 1.0)},
        {"pause menu",
         pause + PressCentre(Fields(paused, "MenuCanvas/MenuCard/SoundBtn", "RectTransform"), 1.7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const json shown = Play(c.open, 2.4, "data");
        ASSERT_TRUE(Active(shown, "MenuCanvas/SettingsCard"));
        EXPECT_EQ(Label(shown, "MenuCanvas/SettingsCard/ReplayTutorialBtn/Label"), "Replay tutorial");
        const json replayed = Play(
            c.open +
                PressCentre(Fields(shown, "MenuCanvas/SettingsCard/ReplayTutorialBtn", "RectTransform"), 2.5),
            3.2, "data");
        EXPECT_EQ(Step(replayed), "ArrowDrag");
        EXPECT_TRUE(Active(replayed, "TutorialCanvas/Hand"));
        EXPECT_EQ(Label(replayed, "TutorialCanvas/TutorialText"), kBowText);
        EXPECT_FALSE(Active(replayed, "MenuCanvas/SettingsCard"));
        EXPECT_FALSE(Active(replayed, "MenuCanvas/MenuCard"));
        EXPECT_EQ(replayed["timeScale"], 1.0) << "the game runs on under the replayed tutorial";
    }
}

TEST_F(HudAndTutorialRun, AShotLowersTheAmmunitionAndDarkensTheLampForTheReloadTime) {
    const json before = Play("", 0.5, "data");
    EXPECT_EQ(Label(before, "HudCanvas/BowPanel/Name"), "Bow");
    EXPECT_EQ(Label(before, "HudCanvas/BowPanel/Kind"), "Range");
    EXPECT_EQ(Label(before, "HudCanvas/BowPanel/Ammo"), "6/10");
    EXPECT_EQ(Label(before, "HudCanvas/SwordPanel/Name"), "Sword");
    EXPECT_EQ(Label(before, "HudCanvas/SwordPanel/Kind"), "Melee");
    EXPECT_EQ(Label(before, "HudCanvas/SwordPanel/Ammo"), "");
    EXPECT_EQ(Lamp(before), json::array({0, 1, 0, 1}));

    // Released at 1.9 s; the bow's reload time is 0.5 s.
    const json shot = Play(kDrag, 2.1, "data");
    EXPECT_EQ(shot["assets"]["Bow"]["fields"]["currentAmmo"], 5);
    EXPECT_EQ(Label(shot, "HudCanvas/BowPanel/Ammo"), "5/10");
    EXPECT_EQ(Fields(shot, "HudCanvas/BowPanel/Ammo", "Text")["color"], json::array({0, 0, 0, 1}));
    EXPECT_EQ(Lamp(shot), json::array({0, 0, 0, 1}));
    EXPECT_EQ(Lamp(Play(kDrag, 2.3, "data")), json::array({0, 0, 0, 1}));
    EXPECT_EQ(Lamp(Play(kDrag, 2.5, "data")), json::array({0, 1, 0, 1}));
}

// Screen pixels (origin bottom-left) of the health bar's fill at 90 % of its length: red at full
// health, no longer red after the thorn bush's 25 points of 100.
constexpr int kHealthX = 80 + 228 * 9 / 10, kHealthY = 720 - 46;

bool Red(Rgba8 p) { return p.r > 180 && p.g < 120 && p.b < 120; }

TEST_F(HudAndTutorialRun, ScreenshotsOfTheHudAndOfBothTutorialSteps) {
    const json start = Play("", 1.0, "data", " --screenshot " + Path("bow-step.png"));
    const Image bowStep = ReadPng(Path("bow-step.png"));
    ASSERT_EQ(bowStep.width(), 1280);
    EXPECT_TRUE(Red(bowStep.AtFromBottom(kHealthX, kHealthY))) << "full health";
    EXPECT_EQ(Fields(start, "HudCanvas/Health", "Slider")["value"], 1);

    Play(kDrag, 2.2, "data", " --screenshot " + Path("sword-step.png"));
    EXPECT_EQ(ReadPng(Path("sword-step.png")).width(), 1280);

    // Riding right into the thorn bush.
    const json hit = Play("0.2 key down Right\n", 2.0, "hit", " --screenshot " + Path("hit.png"));
    const float health = Fields(hit, "HudCanvas/Health", "Slider")["value"];
    EXPECT_LT(health, 1);
    EXPECT_GT(health, 0);
    const Image hurt = ReadPng(Path("hit.png"));
    ASSERT_EQ(hurt.width(), 1280);
    EXPECT_FALSE(Red(hurt.AtFromBottom(kHealthX, kHealthY))) << "after the hit, at " << health;
}

}  // namespace
