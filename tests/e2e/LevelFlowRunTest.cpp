// The level flow through the binary, each run with a fresh data directory: the boot splash into the
// saved level, riding Level1 to the finish line and into the pit under the gap, Next and Restart by
// pointer presses on their rectangles, the saved level on the next launch, and an owed interstitial
// with the remote ads document served from 127.0.0.1.
#include "../platform/net/LocalHttpServer.h"
#include "ReadPng.h"
#include "SundownRun.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

using json = nlohmann::json;

// Held right from the start; three sword taps at the barricade's dummy, which the rider stands
// against from 7.5 s, open the way; then the jump onto the mesa.
const std::string kFightOntoTheMesa =
    "0.2 key down Right\n"
    "7.20 pointer down 700 420\n7.25 pointer up 700 420\n"
    "7.85 pointer down 700 420\n7.90 pointer up 700 420\n"
    "8.50 pointer down 700 420\n8.55 pointer up 700 420\n"
    "10.18 key down Space\n10.28 key up Space\n";
// On over the gap and onto the crate; stopped before the last barricade, an arrow into the target on
// the post behind it opens the way to the finish.
const std::string kRideToFinish =
    kFightOntoTheMesa +
    "14.85 key down Space\n14.95 key up Space\n20.75 key down Space\n20.85 key up Space\n"
    "23.42 key up Right\n24.72 pointer down 640 420\n25.17 pointer move 552.5 337.8\n"
    "25.52 pointer up 552.5 337.8\n25.82 key down Right\n";
// Straight on from the mesa into the gap.
const std::string kRideIntoThePit = kFightOntoTheMesa;

class LevelFlowRun : public SundownRun {
protected:
    json Play(const std::string& extra, double seconds, const std::string& script = "",
              const std::string& dataDir = "data") {
        std::string args = "--headless --data-dir " + Path(dataDir) + " --dump " + Path("dump.json") +
                           " --seconds " + fmt::format("{:.3f}", seconds) + " " + extra;
        if (!script.empty()) {
            Write("input.txt", script);
            args += " --input " + Path("input.txt");
        }
        const Result r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(ReadFile(dir / "dump.json"));
    }
    static const json* Object(const json& dump, const std::string& name) {
        for (const json& o : dump["objects"])
            if (o["name"] == name) return &o;
        return nullptr;
    }
    static json Fields(const json& dump, const std::string& name, const std::string& type) {
        if (const json* o = Object(dump, name))
            for (const json& c : (*o)["components"])
                if (c["type"] == type) return c["fields"];
        ADD_FAILURE() << "no " << type << " on " << name;
        return json::object();
    }
    static bool Active(const json& dump, const std::string& name) {
        const json* o = Object(dump, name);
        return o && (*o)["active"].get<bool>();
    }
    // A copy of the shipped content to change; returns the --content option for it.
    std::string CopyContent() {
        const std::filesystem::path source = std::filesystem::path(SUNDOWN_SOURCE_DIR) / "content";
        std::filesystem::copy(source, dir / "content", std::filesystem::copy_options::recursive);
        return "--content " + Path("content");
    }
    static int Pref(const json& dump, const std::string& key) { return dump["prefs"].value(key, -1); }
    // A press and release at the centre of a button's screen rectangle, as the dump gives it.
    static std::string Press(const json& dump, const std::string& button, double at) {
        return PressCentre(Fields(dump, button, "RectTransform"), at);
    }
    // Pixels inside a dump rectangle (bottom-left origin) that pass `test`.
    static int Count(const Image& img, const json& rect, bool (*test)(Rgba8)) {
        const int x0 = rect["screenMin"][0].get<int>(), w = rect["screenSize"][0].get<int>();
        const int y0 = rect["screenMin"][1].get<int>(), h = rect["screenSize"][1].get<int>();
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) n += test(img.AtFromBottom(x, y)) ? 1 : 0;
        return n;
    }
    static bool Cream(Rgba8 c) { return c.r > 225 && c.g > 210 && c.b > 180; }  // the UI text
    static bool Red(Rgba8 c) { return c.r > 150 && c.g < 90 && c.b < 80; }      // the button face
    // The panel as a player sees it: the box centred, its title and message in cream lettering, the
    // one button red where its rectangle says. A copy goes to the build tree to look at.
    void CheckPanelShot(const std::string& png, const json& dump, const std::string& button) {
        const Image shot = ReadPng(dir / png);
        ASSERT_EQ(shot.width(), 1280);
        std::filesystem::create_directories(std::filesystem::path(SUNDOWN_BINARY_DIR) / "screenshots");
        std::filesystem::copy_file(dir / png, std::filesystem::path(SUNDOWN_BINARY_DIR) / "screenshots" / png,
                                   std::filesystem::copy_options::overwrite_existing);
        const json box = Fields(dump, "ResultBox", "RectTransform");
        EXPECT_NEAR(box["screenMin"][0].get<float>() + box["screenSize"][0].get<float>() / 2, 640, 1);
        EXPECT_NEAR(box["screenMin"][1].get<float>() + box["screenSize"][1].get<float>() / 2, 360, 1);
        EXPECT_GT(Count(shot, Fields(dump, "ResultTitle", "RectTransform"), Cream), 2000);
        EXPECT_GT(Count(shot, Fields(dump, "ResultMessage", "RectTransform"), Cream), 300);
        const json rect = Fields(dump, button, "RectTransform");
        EXPECT_GT(Count(shot, rect, Red),
                  rect["screenSize"][0].get<int>() * rect["screenSize"][1].get<int>() / 3);
    }
    // Level1's build index and the level a win there saves, from the shipped build order.
    static int LevelAfterLevel1() {
        const json build =
            json::parse(ReadFile(std::filesystem::path(SUNDOWN_SOURCE_DIR) / "content/build.json"));
        const auto& scenes = build["scenes"];
        const int level1 =
            static_cast<int>(std::find(scenes.begin(), scenes.end(), "Level1") - scenes.begin());
        return level1 + 1 < static_cast<int>(scenes.size()) ? level1 + 1 : 1;
    }
};

TEST_F(LevelFlowRun, TheSplashHoldsThenTheSavedLevelLoads) {
    // Fade in 1 s, hold at least 2 s, fade out 1 s: the boot scene for 4 s.
    json early = Play("--screenshot " + Path("splash.png") + " --screenshot-at 2", 3.8);
    EXPECT_EQ(early["scene"]["name"], "Boot");
    EXPECT_TRUE(Active(early, "Splash"));
    // The title in cream over the sunset, the loading bar filling in orange.
    const Image shot = ReadPng(dir / "splash.png");
    ASSERT_EQ(shot.width(), 1280);
    EXPECT_GT(Count(shot, Fields(early, "Title", "RectTransform"), Cream), 5000);
    EXPECT_GT(Count(shot, Fields(early, "Fill", "RectTransform"),
                    [](Rgba8 c) { return c.r > 200 && c.g > 120 && c.g < 180 && c.b < 90; }),
              1000);
    EXPECT_LT(shot.At(640, 2).r, 90) << "indigo sky at the top";
    json later = Play("", 4.6);
    EXPECT_EQ(later["scene"]["name"], "Level1");
    EXPECT_EQ(later["scene"]["buildIndex"], 1);
    EXPECT_EQ(later["log"]["errors"], 0);
}

TEST_F(LevelFlowRun, TheFinishLineWinsAndNextLoadsTheSavedLevel) {
    json won = Play("--scene Level1 --screenshot " + Path("win_panel.png") + " --screenshot-at 29.2", 29.7,
                    kRideToFinish);
    ASSERT_TRUE(Active(won, "ResultPanel"));
    EXPECT_EQ(Fields(won, "ResultTitle", "Text")["text"], "YOU WIN!");
    CheckPanelShot("win_panel.png", won, "NextButton");
    const std::vector<std::string> messages = {
        "Yeehaw! You crossed the finish line!", "Victory, partner! The horse rode like a legend!",
        "Wild West win! Keep riding!", "You made it, cowboy!", "Perfect ride! The trail is yours!"};
    const std::string message = Fields(won, "ResultMessage", "Text")["text"];
    EXPECT_NE(std::find(messages.begin(), messages.end(), message), messages.end()) << message;
    EXPECT_TRUE(Active(won, "NextButton"));
    EXPECT_FALSE(Active(won, "RestartButton"));
    EXPECT_EQ(won["timeScale"], 0.0);
    EXPECT_EQ(Pref(won, "LastUnlockedLevel"), LevelAfterLevel1());
    EXPECT_EQ(Pref(won, "Cowboy_CompletedLevels"), 1);
    // Paused since the win: scaled time stopped there.
    const double winAt = won["time"].get<double>();
    EXPECT_LT(winAt, 29.2);

    std::filesystem::remove_all(dir / "data");
    json next = Play("--scene Level1", winAt + 2.0, kRideToFinish + Press(won, "NextButton", winAt + 1.0));
    EXPECT_EQ(next["scene"]["buildIndex"], LevelAfterLevel1());
    EXPECT_EQ(next["timeScale"], 1.0);
    EXPECT_FALSE(Active(next, "ResultPanel"));  // a fresh level
}

TEST_F(LevelFlowRun, ThePitLosesAfterTwoRealSecondsAndRestartReloads) {
    json lost = Play("--scene Level1 --screenshot " + Path("lose_panel.png") + " --screenshot-at 21.5", 22,
                     kRideIntoThePit);
    ASSERT_TRUE(Active(lost, "ResultPanel"));
    EXPECT_EQ(Fields(lost, "ResultTitle", "Text")["text"], "YOU LOSE!");
    CheckPanelShot("lose_panel.png", lost, "RestartButton");
    EXPECT_TRUE(Active(lost, "RestartButton"));
    EXPECT_FALSE(Active(lost, "NextButton"));
    EXPECT_EQ(Pref(lost, "Cowboy_PlayerLosses"), 1);
    const double shownAt = lost["time"].get<double>();  // paused from the moment the panel showed

    // Just before: the loss was already requested for nearly two seconds, the panel still hidden.
    std::filesystem::remove_all(dir / "data");
    json waiting = Play("--scene Level1", shownAt - 0.05, kRideIntoThePit);
    EXPECT_FALSE(Active(waiting, "ResultPanel"));
    std::filesystem::remove_all(dir / "data");
    json requested = Play("--scene Level1", shownAt - 1.95, kRideIntoThePit);
    EXPECT_TRUE(Fields(requested, "LevelFlow", "CowboyWinLosePanel")["losePanelRequested"].get<bool>());
    EXPECT_FALSE(Active(requested, "ResultPanel"));

    std::filesystem::remove_all(dir / "data");
    json restarted =
        Play("--scene Level1", shownAt + 1.5, kRideIntoThePit + Press(lost, "RestartButton", shownAt + 0.8));
    EXPECT_EQ(restarted["scene"]["name"], "Level1");
    EXPECT_EQ(restarted["timeScale"], 1.0);
    EXPECT_FALSE(Active(restarted, "ResultPanel"));
    const json* rider = Object(restarted, "Rider");
    ASSERT_NE(rider, nullptr);
    EXPECT_LT((*rider)["position"][0].get<double>(), 3.0);  // back at the start
}

// A win on Level1 saves the level after it and the next launch boots there.
TEST_F(LevelFlowRun, TheNextLaunchBootsIntoTheSavedLevel) {
    json won = Play("--scene Level1", 29.7, kRideToFinish);
    ASSERT_TRUE(Active(won, "ResultPanel"));
    EXPECT_EQ(Pref(won, "LastUnlockedLevel"), 2);
    json relaunched = Play("", 5);
    EXPECT_EQ(relaunched["scene"]["name"], "Level2");
    EXPECT_EQ(Pref(relaunched, "LastUnlockedLevel"), 2);
}

// The ad network's latencies (0.3 s to start, 1 s a load) count the game's real time: headless, the
// first ad is ready at the same point of the level however fast the machine steps it.
TEST_F(LevelFlowRun, AdLatenciesCountTheGamesRealTime) {
    const std::string content = CopyContent();
    json network = json::parse(ReadFile(dir / "content/ads.json"));
    network["initLatencySeconds"] = 0.3;
    network["loadLatencySeconds"] = 1.0;
    network["failureRate"] = 0;
    network["fillRate"] = 1;
    Write("content/ads.json", network.dump());
    struct Case {
        double seconds;
        bool loading, ready;
    };
    for (const Case& c : {Case{0.2, false, false}, Case{1.2, true, false}, Case{1.5, false, true}}) {
        std::filesystem::remove_all(dir / "data");
        const json panel =
            Fields(Play(content + " --scene Level1", c.seconds), "LevelFlow", "CowboyWinLosePanel");
        EXPECT_EQ(panel["interstitialIsLoading"], c.loading) << c.seconds << " s";
        EXPECT_EQ(panel["interstitialReady"], c.ready) << c.seconds << " s";
    }
}

// The remote document asks for an ad on every win, shown before the scene changes. The first win
// asks for the review and owes nothing; the second owes the ad: Next shows the card, which closes
// by itself headless, and then the level loads.
TEST_F(LevelFlowRun, TheSecondWinShowsTheOwedAdBeforeNextLoads) {
    LocalHttpServer server;
    server.server.Get("/ads.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"success": true, "ads_enabled": true, "win_interval": 1, "loss_interval": 5,
                            "auto_show_interstitial": false, "show_before_scene_change": true})",
                        "application/json");
    });
    ASSERT_TRUE(server.Start());
    // Every load fills. The shipped latencies stay: they count the game's real time, as headless
    // as in a window, so the first ad is loaded 1.3 s into the level, long before the finish.
    const std::string content = CopyContent();
    json network = json::parse(ReadFile(dir / "content/ads.json"));
    network["failureRate"] = 0;
    network["fillRate"] = 1;
    Write("content/ads.json", network.dump());
    const std::string args = content + " --scene Level1 --ads-config-url " + server.Url("/ads.json");

    json first = Play(args, 29.7, kRideToFinish);
    EXPECT_EQ(Pref(first, "Cowboy_CompletedLevels"), 1);
    EXPECT_EQ(Pref(first, "Cowboy_ReviewRequested"), 1);
    EXPECT_EQ(Pref(first, "Cowboy_RemoteConfig_WinInterval"), 1);
    EXPECT_FALSE(
        Fields(first, "LevelFlow", "CowboyWinLosePanel")["pendingInterstitialForCurrentEnd"].get<bool>());
    const double winAt = first["time"].get<double>();

    // Second launch, same data directory: Next at winAt + 1.5 s; the card is up for 2 s.
    const std::string press = Press(first, "NextButton", winAt + 1.5);
    json during = Play(
        args + " --screenshot " + Path("ad.png") + " --screenshot-at " + fmt::format("{:.3f}", winAt + 2.6),
        winAt + 2.6, kRideToFinish + press);
    EXPECT_EQ(Pref(during, "Cowboy_CompletedLevels"), 2);
    EXPECT_EQ(during["scene"]["name"], "Level1");
    EXPECT_TRUE(Fields(during, "LevelFlow", "CowboyWinLosePanel")["interstitialIsShowing"].get<bool>());
    const Image shot = ReadPng(dir / "ad.png");
    ASSERT_EQ(shot.width(), 1280);
    // The card's sunset covers the panel: the orange glow low in its sky where the panel's box was.
    EXPECT_GT(shot.At(700, 430).r, 180) << "the ad card is on screen";

    // Restore the store as the first run left it and play on until the card has closed.
    std::filesystem::remove_all(dir / "data");
    Play(args, 29.7, kRideToFinish);
    json after = Play(args, winAt + 5.0, kRideToFinish + press);
    EXPECT_EQ(after["scene"]["buildIndex"], LevelAfterLevel1());
    EXPECT_EQ(after["timeScale"], 1.0);
    EXPECT_FALSE(Active(after, "ResultPanel"));  // the level loaded after the ad
    std::vector<std::string> lines;
    for (const json& l : after["log"]["lines"]) lines.push_back(l["message"]);
    const auto has = [&](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.starts_with(start); });
    };
    EXPECT_TRUE(has("Showing interstitial. Reason: win number 2"));
    EXPECT_TRUE(has("Interstitial closed."));

    // Analytics: every level start, and no finished event for wins at the finish line.
    const std::string analytics = ReadFile(dir / "data/analytics.jsonl");
    EXPECT_NE(analytics.find("\"game_started\""), std::string::npos);
    EXPECT_EQ(analytics.find("\"game_finished\""), std::string::npos);
}

}  // namespace
