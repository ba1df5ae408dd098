// The remote ads document, fetched by a real web request from a real HTTP server on 127.0.0.1: what
// each answer does to the ads switch and the policy, what is cached, and the cache or the authored
// fallback when the answer is unusable.
#include "../platform/net/LocalHttpServer.h"
#include "FlowWorld.h"
#include "flow/RemoteGameConfig.h"
#include "platform/Application.h"
#include "platform/Log.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Starts each test in a world with two levels and L1 loaded. Fetch then builds a panel and drives
// its frames until the remote check ends, so a test can compare the panel's settings straight
// after it returns.
class RemoteConfig : public FlowWorld {
protected:
    void SetUp() override {
        FlowWorld::SetUp();
        Levels(2);
        ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
    }
    // A panel fetching `url`, run until its check has finished (bounded in wall time).
    Rig Fetch(const std::string& url, float timeoutSeconds = 5) {
        // These fields are set while the panel is built, ahead of the first frame, because the
        // check begins at Start; a URL assigned after Frames(1) would come too late for it.
        Rig r = MakePanel([&](CowboyWinLosePanel& p) {
            p.initializeMobileAdsInThisScript = false;
            p.loadInterstitialOnStart = false;
            p.remoteAdsControlUrl = url;
            p.remoteCheckTimeoutSeconds = timeoutSeconds;
        });
        // The limit lies above the 5 s default time-out, so a request that times out normally
        // still ends the loop by itself. Reaching the limit raises no failure here: callers have
        // to assert RemoteAdsCheckFinished themselves.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        Frames(1);
        while (!r.panel->RemoteAdsCheckFinished() && std::chrono::steady_clock::now() < until) {
            // The answer arrives in real time while the panel advances only by frames, so the loop
            // alternates a short sleep with one frame.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Frames(1);
        }
        return r;
    }
};

TEST_F(RemoteConfig, EachAnswerSetsTheSwitchAndPolicyOrFallsBack) {
    struct Route {
        int status;
        std::string body;
        int delayMs = 0;
    };
    // Declared before the server, so a handler still sleeping at the end is cut short before they go.
    std::mutex mutex;
    // Filled by the test and read by the handler on a server thread, so both sides take the mutex.
    // The three header strings below follow the same rule.
    std::map<std::string, Route> routes;
    std::string userAgent, accept, cacheControl;
    LocalHttpServer server;
    server.server.Get(R"(/(\w+))", [&](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(mutex);
        // The route is copied so that the lock can be dropped during the delay. Sleeping with it
        // held would block the test thread when it registers the next case. An unregistered path
        // makes at() throw, so a route has to be in the map before its fetch.
        const Route route = routes.at(req.matches[1]);
        lock.unlock();
        // When the sleep is cut short the handler leaves at once, without writing to the captured
        // strings.
        if (route.delayMs && !server.Sleep(std::chrono::milliseconds(route.delayMs))) return;
        lock.lock();
        userAgent = req.get_header_value("User-Agent");
        accept = req.get_header_value("Accept");
        cacheControl = req.get_header_value("Cache-Control");
        res.status = route.status;
        res.set_content(route.body, "application/json");
    });
    ASSERT_TRUE(server.Start());

    // One answer with the state expected after it. The authored panel values are 2 wins, 2 losses
    // and both switches true, so a row showing those again means the document changed nothing:
    // "success false" sends win_interval 9 and still expects 2.
    struct Case {
        const char* name;
        Route route;
        bool keepCache;  // the cache the previous cases left stays
        bool ads;
        int wins, losses;
        bool autoShow, showBefore;
        std::string warning;  // the start of the one warning, empty for none
        int cachedWins;       // 0: no cache written
    };
    const std::string failed = "Remote API returned invalid JSON or success=false. No cached config found.";
    // clang-format off
    const Case cases[] = {
        {"a whole document", {200, R"({"success": true, "ads_enabled": true, "win_interval": 3, "loss_interval": 4,
                                      "auto_show_interstitial": false, "show_before_scene_change": true})"},
         false, true, 3, 4, false, true, "", 3},
        {"success false", {200, R"({"success": false, "ads_enabled": false, "win_interval": 9})"},
         false, true, 2, 2, true, true, failed, 0},
        {"no ads_enabled switches ads off", {200, R"({"success": true})"},
         false, false, 2, 2, true, true, "", 2},
        {"intervals 0 and negative keep the authored ones",
         {200, R"({"success": true, "ads_enabled": true, "win_interval": 0, "loss_interval": -3})"},
         false, true, 2, 2, true, true, "", 2},
        {"present switches apply, absent ones keep",
         {200, R"({"success": true, "ads_enabled": true, "show_before_scene_change": false})"},
         false, true, 2, 2, true, false, "", 2},
        {"a member name inside a string counts as present",
         {200, R"({"success": true, "ads_enabled": true, "note": "auto_show_interstitial"})"},
         false, true, 2, 2, false, true, "", 2},
        {"empty body", {200, ""}, false, true, 2, 2, true, true, "Remote API JSON parse failed: ", 0},
        {"garbage", {200, "<html>teapot</html>"}, false, true, 2, 2, true, true, "Remote API JSON parse failed: ", 0},
        {"a wrongly typed member", {200, R"({"success": "true", "ads_enabled": true})"},
         false, true, 2, 2, true, true, "Remote API JSON parse failed: ", 0},
        {"403", {403, R"({"success": true, "ads_enabled": false})"},
         false, true, 2, 2, true, true, "Remote API request failed: HTTP 403. No cached config found.", 0},
        {"500", {500, ""}, false, true, 2, 2, true, true, "Remote API request failed: HTTP 500. No cached config found.", 0},
        // Time-out 1 s (0.6 rounds up to the least whole second); the server answers after 3 s.
        {"slow past the time-out", {200, R"({"success": true, "ads_enabled": false})", 3000},
         false, true, 2, 2, true, true, "Remote API request failed: ", 0},
        {"a success to cache", {200, R"({"success": true, "ads_enabled": false, "win_interval": 5, "loss_interval": 6,
                                        "auto_show_interstitial": false, "show_before_scene_change": false})"},
         false, false, 5, 6, false, false, "", 5},
        {"then a failure applies the cache", {500, ""},
         true, false, 5, 6, false, false, "Remote API request failed: HTTP 500. Using cached remote config. Ads enabled: False", 5},
    };
    // clang-format on
    int n = 0;
    // Order matters for the last two rows. The final one keeps the cache and answers 500, so its
    // expected 5, 6 and switched-off flags can come only from what the row before it stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own path, c0, c1 and so on, so a handler still delayed from the slow
        // case cannot pick up another case's route.
        const std::string path = "c" + std::to_string(n++);
        {
            // The lock ends with this block because the handler needs the same mutex; held across
            // Fetch, it would keep the server from answering.
            std::lock_guard lock(mutex);
            routes[path] = c.route;
        }
        // Without this, a document cached by an earlier success would replace the authored values
        // in the failure cases.
        if (!c.keepCache) Prefs().DeleteAll();
        ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
        // Created before the fetch so that the counts below include whatever the check logs, from
        // its start to its end.
        LogCapture log;
        // The query carries a marker value that the log check at the end of the loop searches for.
        // Only a delayed route gets the short time-out; the others have 5 s.
        Rig r = Fetch(server.Url("/" + path + "?key=s3cret"), c.route.delayMs ? 0.6f : 5.0f);
        CowboyWinLosePanel& p = *r.panel;
        // Fatal on purpose: if Fetch gave up at its wall-time limit, the values below would belong
        // to an unfinished check.
        ASSERT_TRUE(p.RemoteAdsCheckFinished());
        EXPECT_EQ(p.RemoteAdsEnabled(), c.ads);
        EXPECT_EQ(p.winsBetweenInterstitial, c.wins);
        EXPECT_EQ(p.lossesBetweenInterstitial, c.losses);
        EXPECT_EQ(p.autoShowInterstitialOnEndPanel, c.autoShow);
        EXPECT_EQ(p.showInterstitialBeforeSceneChange, c.showBefore);
        // A parse failure produces two warnings, of which only the parse error's own text is
        // checked. The success=false message starts with "Remote API returned", so it does not
        // match this prefix and counts as one.
        EXPECT_EQ(log.Count(LogLevel::Warning),
                  c.warning.empty() ? 0u : (c.warning.starts_with("Remote API JSON") ? 2u : 1u));
        if (!c.warning.empty()) {
            EXPECT_EQ(Lines(log, c.warning), 1u);
        }
        // The default of 0 lets a missing key stand for "nothing cached". The stored interval is
        // the one in effect, not the one received: a document with win_interval 0 leaves 2 in the
        // cache.
        EXPECT_EQ(Prefs().GetInt("Cowboy_RemoteConfig_Available", 0), c.cachedWins ? 1 : 0);
        EXPECT_EQ(Prefs().GetInt("Cowboy_RemoteConfig_WinInterval", 0), c.cachedWins);
        // Lines of every level are searched, not just warnings, so the query value may not appear
        // in informational output either.
        for (const LogLine& l : log.Lines())
            EXPECT_EQ(l.message.find("s3cret"), std::string::npos) << l.message;
    }
    // The strings were written on server threads, so they are read under the lock too. They hold
    // the headers of the last request whose handler got past its delay.
    std::lock_guard lock(mutex);
    EXPECT_EQ(accept, "application/json,text/plain,*/*");
    EXPECT_EQ(cacheControl, "no-cache");
    EXPECT_TRUE(userAgent.starts_with(std::string(Application::identifier()) + "/")) << userAgent;
}

TEST_F(RemoteConfig, TheCacheReadsStrictlyAndTheFallbackAppliesWithoutOne) {
    struct Case {
        const char* name;
        // Keys left out matter as much as those given: a missing WinInterval keeps the authored 2,
        // while a stored 0 becomes 1.
        std::vector<std::pair<const char*, int>> stored;
        // Where the cache and the fallback would disagree, the result shows which one was used.
        // With a stored switch of 2 the fallback is true but ads end up off, so the cache decided;
        // with Available at 2 the stored 0 is passed over and the fallback's true wins.
        bool fallback;
        bool ads;
        int wins;
        bool autoShow;
    };
    const Case cases[] = {
        {"no cache: the authored fallback", {}, false, false, 2, true},
        {"an ads switch of 2 reads as off",
         {{"Cowboy_RemoteConfig_Available", 1}, {"Cowboy_RemoteConfig_AdsEnabled", 2}},
         true,
         false,
         2,
         true},
        {"an interval of 0 reads as 1",
         {{"Cowboy_RemoteConfig_Available", 1},
          {"Cowboy_RemoteConfig_AdsEnabled", 1},
          {"Cowboy_RemoteConfig_WinInterval", 0}},
         false,
         true,
         1,
         true},
        {"a cache not marked available is ignored",
         {{"Cowboy_RemoteConfig_Available", 2}, {"Cowboy_RemoteConfig_AdsEnabled", 0}},
         true,
         true,
         2,
         true},
        {"switches other than 1 read as off",
         {{"Cowboy_RemoteConfig_Available", 1},
          {"Cowboy_RemoteConfig_AdsEnabled", 1},
          {"Cowboy_RemoteConfig_AutoShow", 7}},
         true,
         true,
         2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keys must not carry over between rows: the WinInterval of 0 from the third row would
        // turn the last row's expected 2 into 1.
        Prefs().DeleteAll();
        for (auto [key, value] : c.stored) Prefs().SetInt(key, value);
        ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
        Rig r = MakePanel([&](CowboyWinLosePanel& p) {
            p.initializeMobileAdsInThisScript = false;
            p.loadInterstitialOnStart = false;
            p.adsEnabledIfRemoteCheckFails = c.fallback;
        });
        Frames(1);  // empty URL: the check ends at start
        EXPECT_TRUE(r.panel->RemoteAdsCheckFinished());
        EXPECT_EQ(r.panel->RemoteAdsEnabled(), c.ads);
        EXPECT_EQ(r.panel->winsBetweenInterstitial, c.wins);
        EXPECT_EQ(r.panel->autoShowInterstitialOnEndPanel, c.autoShow);
    }
    // The reset command clears the cache: only the fallback applies afterwards.
    Prefs().SetInt("Cowboy_RemoteConfig_Available", 1);
    Prefs().SetInt("Cowboy_RemoteConfig_AdsEnabled", 0);
    ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
    // No frame is run after this, so Start is not reached and the reset is tested on its own,
    // without a check that could write to the cache.
    Rig r = MakePanel([](CowboyWinLosePanel& p) {
        p.initializeMobileAdsInThisScript = false;
        p.loadInterstitialOnStart = false;
        p.remoteAdsControlUrl = "http://127.0.0.1:1/never";  // not fetched before Start
    });
    r.panel->ResetRemoteConfigCache();
    // HasKey is used because GetInt with a default of 0 could not tell a removed AdsEnabled from
    // the 0 stored above.
    EXPECT_FALSE(Prefs().HasKey("Cowboy_RemoteConfig_Available"));
    EXPECT_FALSE(Prefs().HasKey("Cowboy_RemoteConfig_AdsEnabled"));
}

// Adds one source at a time, from weakest to strongest, with the same content URL throughout, so
// each new result is due to the source just added. The variable is looked up on each call, since
// setting it changes the very next answer.
TEST_F(RemoteConfig, TheOptionOverridesTheEnvironmentWhichOverridesTheContent) {
    EXPECT_EQ(RemoteGameConfig::EffectiveUrl("http://content/"), "http://content/");
    ::setenv("SUNDOWN_ADS_CONFIG_URL", "http://env/", 1);
    EXPECT_EQ(RemoteGameConfig::EffectiveUrl("http://content/"), "http://env/");
    RemoteGameConfig::SetUrlOverride("http://option/");
    EXPECT_EQ(RemoteGameConfig::EffectiveUrl("http://content/"), "http://option/");
    // The override and the variable both outlive the test within the process, so they are cleared
    // here; otherwise later calls to EffectiveUrl would still return them.
    RemoteGameConfig::SetUrlOverride(std::nullopt);
    ::unsetenv("SUNDOWN_ADS_CONFIG_URL");
    // An empty result shows that both sources are gone and that an empty content URL is passed
    // through as it is.
    EXPECT_EQ(RemoteGameConfig::EffectiveUrl(""), "");
}

}  // namespace
