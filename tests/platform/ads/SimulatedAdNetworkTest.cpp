/*
 * Drives the simulated ad network through initializing, loading, showing, cancelling and
 * destroying, and checks its settings parser. Answers and ad events go into a Calls record that
 * notes name and thread, while TestScreen plays the display the ad opens on. Tests on the real
 * clock poll with DrainUntil, which runs the main thread's queue; tests on a fed clock call
 * AdvanceClock and then Drain, in that order. A table of deliveries repeats some tests with
 * answers on the network's own thread and on the main one. The main-thread option is shared static
 * state, put back in TearDown.
 */
#include "platform/MainThread.h"
#include "platform/PlatformDrivers.h"
#include "platform/ads/SimulatedAdNetwork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What the ad service called back, in order, with the thread each call came on. Callbacks may come
// from the network's thread, hence the lock.
struct Calls {
    std::mutex mutex;
    std::vector<std::string> names;
    std::vector<std::thread::id> threads;

    // Both lists grow under one lock, so entry i of `threads` is the thread that made call i of
    // `names`.
    void Add(std::string name) {
        std::lock_guard lock(mutex);
        names.push_back(std::move(name));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> Names() {
        std::lock_guard lock(mutex);
        return names;
    }
    bool Has(const std::string& name) {
        std::lock_guard lock(mutex);
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // An empty record gives false, although all_of alone would give true: a test in which nothing
    // was called must not pass its thread check. NoneOn does the same.
    bool AllOn(std::thread::id id) {
        std::lock_guard lock(mutex);
        return !threads.empty() &&
               std::all_of(threads.begin(), threads.end(), [&](auto t) { return t == id; });
    }
    bool NoneOn(std::thread::id id) {
        std::lock_guard lock(mutex);
        return !threads.empty() &&
               std::none_of(threads.begin(), threads.end(), [&](auto t) { return t == id; });
    }
};

// A screen for the ad that opens at once and closes when the test says.
struct TestScreen : AdPresenter {
    // The callbacks of the ad now on screen. A set `closed` doubles as the sign that the screen is
    // taken.
    Callbacks shown;
    bool Present(const Request&, Callbacks callbacks) override {
        if (shown.closed) return false;
        shown = std::move(callbacks);
        shown.opened();
        return true;
    }
    void Close() {
        // `closed` is taken out and the rest cleared before the call, so a handler that shows
        // another ad finds the screen free, and a second Close does nothing.
        auto closed = std::exchange(shown.closed, nullptr);
        shown = {};
        if (closed) closed();
    }
};

// Waits by running the main thread's queue until `done` holds, so it belongs on the main thread.
// The condition is tested before the deadline and before the first drain; a timeout returns false
// and leaves it to the caller to fail the test. The 1 ms sleep gives the network's thread time to
// work.
bool DrainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MainThread::Drain();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Settings under which a valid load is certain to succeed: a failure rate of 0 and a fill rate of
// 1 leave nothing to chance. The default latency of 0.01 s keeps waits on the real clock short.
AdNetworkSettings Filling(float latency = 0.01f) {
    AdNetworkSettings s;
    s.initLatencySeconds = latency;
    s.loadLatencySeconds = latency;
    s.failureRate = 0;
    s.fillRate = 1;
    return s;
}

// Where a network's answers run, as each test case sets it up.
struct Delivery {
    const char* name;
    AdDelivery::Mode mode;
    bool mainThreadOption;
    bool onMainThread;
};
// The second row is the one where the option matters: the network still has its own thread, but
// callbacks are moved to the main one. Without a thread of its own the network answers on the main
// thread even with the option off.
const Delivery kDeliveries[] = {
    {"own thread", AdDelivery::Mode::OwnThread, false, false},
    {"own thread, main-thread option", AdDelivery::Mode::OwnThread, true, true},
    {"main thread only (no threads)", AdDelivery::Mode::MainThreadOnly, false, true},
};

// Takes the calling thread as the main one, so it must be called from the test body. An empty
// record fails either way.
void ExpectThread(Calls& calls, const Delivery& c) {
    const auto main = std::this_thread::get_id();
    if (c.onMainThread) {
        EXPECT_TRUE(calls.AllOn(main)) << c.name;
    } else {
        EXPECT_TRUE(calls.NoneOn(main)) << c.name;
    }
}

const std::string kUnit = "ca-app-pub-3940256099942544/1033173712";

class AdNetwork : public ::testing::Test {
protected:
    // The option outlives a test, being static, and so do calls still queued for the main thread;
    // the option is put back and the queue run here, so the next test does not inherit them.
    void TearDown() override {
        AdService::SetRaiseAdEventsOnMainThread(false);
        MainThread::Drain();
    }

    // Loads one ad (waiting for it on the main thread), recording every answer in `calls`.
    static std::shared_ptr<InterstitialAd> LoadOne(SimulatedAdNetwork& network, Calls& calls) {
        std::mutex m;
        std::shared_ptr<InterstitialAd> got;
        PendingAdLoad pending =
            network.LoadInterstitial(kUnit, AdRequest::Default(),
                                     [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
                                         calls.Add(ad && !error ? "loaded" : "load failed");
                                         std::lock_guard lock(m);
                                         got = std::move(ad);
                                     });
        EXPECT_TRUE(DrainUntil([&] { return calls.Has("loaded") || calls.Has("load failed"); }));
        std::lock_guard lock(m);
        return got;
    }
    // The handlers keep a reference to `calls`, which has to outlive the subscriptions returned. A
    // payment is recorded with its amount, such as "paid 1500 USD", and a failure with its
    // message, so tests match on the whole text.
    static std::vector<Subscription> Watch(InterstitialAd& ad, Calls& calls) {
        std::vector<Subscription> s;
        s.push_back(ad.OnAdFullScreenContentOpened.Subscribe([&] { calls.Add("opened"); }));
        s.push_back(ad.OnAdImpressionRecorded.Subscribe([&] { calls.Add("impression"); }));
        s.push_back(ad.OnAdPaid.Subscribe(
            [&](AdValue v) { calls.Add("paid " + std::to_string(v.valueMicros) + " " + v.currencyCode); }));
        s.push_back(ad.OnAdClicked.Subscribe([&] { calls.Add("clicked"); }));
        s.push_back(ad.OnAdFullScreenContentClosed.Subscribe([&] { calls.Add("closed"); }));
        s.push_back(ad.OnAdFullScreenContentFailed.Subscribe(
            [&](AdError e) { calls.Add("failed: " + e.ToString()); }));
        return s;
    }
};

TEST_F(AdNetwork, LoadShowAndCloseInOrderOnTheThreadAsked) {
    for (const Delivery& c : kDeliveries) {
        if (c.mode == AdDelivery::Mode::OwnThread && !PlatformDrivers::HasThreads()) continue;
        AdService::SetRaiseAdEventsOnMainThread(c.mainThreadOption);
        TestScreen screen;
        SimulatedAdNetwork network(Filling(), c.mode);
        network.SetPresenter(&screen);
        Calls calls;
        network.Initialize(
            [&](AdInitializationStatus s) { calls.Add(s.ready ? "initialized" : "not ready"); });
        ASSERT_TRUE(DrainUntil([&] { return calls.Has("initialized"); })) << c.name;

        std::shared_ptr<InterstitialAd> ad = LoadOne(network, calls);
        ASSERT_TRUE(ad) << c.name;
        EXPECT_TRUE(ad->CanShowAd()) << c.name;
        auto subscriptions = Watch(*ad, calls);
        ad->Show();
        EXPECT_FALSE(ad->CanShowAd()) << c.name << ": an interstitial shows once";
        // Paid is the last of the three events that follow a show, so once it is in, opened and
        // impression are too and the click can't overtake them.
        ASSERT_TRUE(DrainUntil([&] { return calls.Has("paid 1500 USD"); })) << c.name;
        screen.shown.clicked();
        screen.Close();
        ASSERT_TRUE(DrainUntil([&] { return calls.Has("closed"); })) << c.name;

        EXPECT_EQ(calls.Names(), (std::vector<std::string>{"initialized", "loaded", "opened", "impression",
                                                           "paid 1500 USD", "clicked", "closed"}))
            << c.name;
        // The click and the close were started from this thread, yet they too must arrive on the
        // thread the row names.
        ExpectThread(calls, c);
        ad->Destroy();
    }
}

// On the engine's clock the latencies count the time fed each frame, never the wall clock, and an
// answer that is due has run (or reached the main thread) by the time the feed returns: a headless
// run gets the same answers at the same frames on any machine, on the network's thread or not.
TEST_F(AdNetwork, OnAFedClockAnswersComeAtTheFeedThatReachesTheirTime) {
    for (const Delivery& c : kDeliveries) {
        if (c.mode == AdDelivery::Mode::OwnThread && !PlatformDrivers::HasThreads()) continue;
        AdService::SetRaiseAdEventsOnMainThread(c.mainThreadOption);
        AdNetworkSettings s = Filling();
        s.initLatencySeconds = 0.5f;
        s.loadLatencySeconds = 1;
        TestScreen screen;
        SimulatedAdNetwork network(s, c.mode, AdDelivery::Clock::Fed);
        network.SetPresenter(&screen);
        Calls calls;
        // One frame: the feed, then the main thread's hand-over.
        const auto frame = [&](double at) {
            // `at` is a point on the clock in seconds, not a step: 0.49 and then 0.5 moves it on
            // by 0.01.
            network.AdvanceClock(at);
            MainThread::Drain();
        };
        network.Initialize([&](AdInitializationStatus) { calls.Add("initialized"); });
        frame(0.49);
        EXPECT_FALSE(calls.Has("initialized")) << c.name;
        // Reaching the time exactly counts as due: Initialize was called at 0 with a latency of
        // 0.5.
        frame(0.5);
        EXPECT_TRUE(calls.Has("initialized")) << c.name;

        // Read without a lock: the feed has returned after the answer ran, whichever thread ran it.
        std::shared_ptr<InterstitialAd> ad;
        // Asked at 0.5 with a latency of 1, so due at 1.5: the feed of 1.2 falls short, and the
        // feed of 0.1 after it changes nothing.
        PendingAdLoad load =
            network.LoadInterstitial(kUnit, {}, [&](std::shared_ptr<InterstitialAd> got, auto) {
                calls.Add("loaded");
                ad = std::move(got);
            });
        frame(1.2);
        frame(0.1);  // the clock never runs back
        EXPECT_FALSE(calls.Has("loaded")) << c.name;
        frame(1.5);
        ASSERT_TRUE(calls.Has("loaded")) << c.name;
        ASSERT_TRUE(ad) << c.name;

        // The ad's events, due at once, wait for the next feed.
        auto subscriptions = Watch(*ad, calls);
        ad->Show();
        MainThread::Drain();
        EXPECT_FALSE(calls.Has("opened")) << c.name;
        // The same time as the last feed: the clock does not move, but the feed still lets out
        // what is due.
        frame(1.5);
        EXPECT_TRUE(calls.Has("paid 1500 USD")) << c.name;
        EXPECT_EQ(calls.Names(), (std::vector<std::string>{"initialized", "loaded", "opened", "impression",
                                                           "paid 1500 USD"}))
            << c.name;
        ExpectThread(calls, c);
        ad->Destroy();
    }
}

TEST_F(AdNetwork, FailedLoadsReportTheirError) {
    struct Case {
        const char* name;
        float failureRate, fillRate;
        std::string unit;
        int code;
        std::string text;
    };
    // A rate of 1 is certain and 0 is out of the question, so a row has one possible cause of
    // failure. The last row could fill, which leaves its unit id as the thing refused.
    const Case cases[] = {
        {"network failure", 1, 1, kUnit, AdError::kNetwork, "Network error."},
        {"no fill", 0, 0, kUnit, AdError::kNoFill, "No fill."},
        {"ad unit id of the wrong form", 0, 1, "unused", AdError::kInvalidRequest,
         "Invalid request: the ad unit id \"unused\" is not of the form ca-app-pub-N/N."},
    };
    SimulatedAdNetwork network(Filling());
    for (const Case& c : cases) {
        AdNetworkSettings s = Filling();
        s.failureRate = c.failureRate;
        s.fillRate = c.fillRate;
        network.SetSettings(s);
        std::mutex m;
        // Starts as true so that the callback has to run to turn it false.
        bool done = false, gotAd = true;
        std::optional<AdError> error;
        PendingAdLoad pending =
            network.LoadInterstitial(c.unit, AdRequest::Default(), [&](auto ad, std::optional<AdError> e) {
                // The three results are written under one lock, so a reader that sees `done` also
                // sees the other two.
                std::lock_guard lock(m);
                done = true;
                gotAd = ad != nullptr;
                error = std::move(e);
            });
        ASSERT_TRUE(DrainUntil([&] {
            std::lock_guard lock(m);
            return done;
        })) << c.name;
        std::lock_guard lock(m);
        EXPECT_FALSE(gotAd) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code, c.code) << c.name;
        EXPECT_EQ(error->ToString(), c.text) << c.name;
    }
}

TEST_F(AdNetwork, TheSameSeedGivesTheSameOutcomes) {
    AdNetworkSettings s = Filling(0);
    s.fillRate = 0.5f;
    // Builds a new network from the same settings, seed included, for a run of its own. Answers
    // come on the main thread, so `out` needs no lock, and the latency of 0 makes them due at
    // once.
    auto outcomes = [&] {
        SimulatedAdNetwork network(s, AdDelivery::Mode::MainThreadOnly);
        std::string out;
        // Keeps the handles alive until the answers are in; a handle destroyed in the loop would
        // cancel its load.
        std::vector<PendingAdLoad> loads;
        for (int i = 0; i < 32; ++i)
            loads.push_back(
                network.LoadInterstitial(kUnit, {}, [&](auto ad, auto) { out += ad ? 'A' : '-'; }));
        EXPECT_TRUE(DrainUntil([&] { return out.size() == 32; }));
        return out;
    };
    // Half the loads fill on average, so 32 of them should hold both letters. Finding both rules
    // out two runs that match just because nothing varies.
    const std::string first = outcomes();
    EXPECT_EQ(outcomes(), first);
    EXPECT_NE(first.find('A'), std::string::npos);
    EXPECT_NE(first.find('-'), std::string::npos);
}

TEST_F(AdNetwork, ACancelledLoadDeliversNothing) {
    for (AdDelivery::Mode mode : {AdDelivery::Mode::OwnThread, AdDelivery::Mode::MainThreadOnly}) {
        if (mode == AdDelivery::Mode::OwnThread && !PlatformDrivers::HasThreads()) continue;
        // 0.2 s leaves time to cancel both loads before their answers are due.
        SimulatedAdNetwork network(Filling(0.2f), mode);
        Calls calls;
        auto record = [&](auto ad, auto) { calls.Add(ad ? "loaded" : "failed"); };
        PendingAdLoad cancelled = network.LoadInterstitial(kUnit, {}, record);
        { PendingAdLoad dropped = network.LoadInterstitial(kUnit, {}, record); }  // destroyed: taken back too
        cancelled.Cancel();
        // A third load after them proves the time for the first two has come and gone.
        PendingAdLoad kept = network.LoadInterstitial(kUnit, {}, [&](auto, auto) { calls.Add("third"); });
        ASSERT_TRUE(DrainUntil([&] { return calls.Has("third"); }));
        EXPECT_EQ(calls.Names(), std::vector<std::string>{"third"});
    }
}

TEST_F(AdNetwork, ADestroyedAdRaisesNothingMore) {
    TestScreen screen;
    SimulatedAdNetwork network(Filling(), AdDelivery::Mode::MainThreadOnly);
    network.SetPresenter(&screen);
    Calls calls;
    std::shared_ptr<InterstitialAd> ad = LoadOne(network, calls);
    ASSERT_TRUE(ad);
    auto subscriptions = Watch(*ad, calls);
    ad->Show();     // opened, impression and paid are on their way
    ad->Destroy();  // ...and dropped
    screen.Close();
    // Showing a destroyed ad does not raise the failure event either.
    ad->Show();
    // Nothing is expected, so there is no condition to wait for: the loop gives stray events at
    // least 20 ms of drains to turn up in.
    for (int i = 0; i < 20; ++i) {
        MainThread::Drain();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(calls.Names(), std::vector<std::string>{"loaded"});
    EXPECT_FALSE(ad->CanShowAd());
}

TEST_F(AdNetwork, AShowThatCannotOpenFails) {
    struct Case {
        const char* name;
        bool screen;
        float showFailureRate;
        bool twice;
        std::string failure;
    };
    const Case cases[] = {
        {"no screen", false, 0, false,
         "failed: The ad could not be shown: there is no screen to show it on."},
        {"the network refuses", true, 1, false,
         "failed: The ad could not be shown: the app is not in the foreground."},
        {"shown twice", true, 0, true, "failed: The ad has already been shown."},
    };
    for (const Case& c : cases) {
        TestScreen screen;
        AdNetworkSettings s = Filling();
        s.showFailureRate = c.showFailureRate;
        SimulatedAdNetwork network(s, AdDelivery::Mode::MainThreadOnly);
        if (c.screen) network.SetPresenter(&screen);
        Calls calls;
        std::shared_ptr<InterstitialAd> ad = LoadOne(network, calls);
        ASSERT_TRUE(ad) << c.name;
        auto subscriptions = Watch(*ad, calls);
        ad->Show();
        if (c.twice) ad->Show();
        ASSERT_TRUE(DrainUntil([&] { return calls.Has(c.failure); })) << c.name;
        EXPECT_EQ(calls.Names().back(), c.failure) << c.name;
    }
}

// An answer already handed to the main thread, and a load's cancel, may outlive their network; the
// next network may then answer through the same gate. Neither may touch what the new one does.
TEST_F(AdNetwork, AnswersAndCancelsThatOutliveTheirNetworkLeaveTheNextOneAlone) {
    for (const Delivery& c : kDeliveries) {
        // With answers on the network's own thread nothing waits in the main thread's queue, so
        // that row has nothing to outlive its network.
        if (!c.onMainThread || (c.mode == AdDelivery::Mode::OwnThread && !PlatformDrivers::HasThreads()))
            continue;
        AdService::SetRaiseAdEventsOnMainThread(c.mainThreadOption);
        Calls calls;
        AdNetworkSettings s = Filling();
        s.loadLatencySeconds = 1;
        auto first = std::make_unique<SimulatedAdNetwork>(s, c.mode, AdDelivery::Clock::Fed);
        PendingAdLoad firstLoad = first->LoadInterstitial(kUnit, {}, [&](auto, auto) { calls.Add("first"); });
        first->AdvanceClock(1);  // on its way to the main thread
        // The answer is due at 1 and the clock was fed 1, so it is queued but not yet run when the
        // network goes.
        first.reset();
        SimulatedAdNetwork second(s, c.mode, AdDelivery::Clock::Fed);
        PendingAdLoad secondLoad =
            second.LoadInterstitial(kUnit, {}, [&](auto ad, auto) { calls.Add(ad ? "second" : "no ad"); });
        second.AdvanceClock(1);
        // Cancelled after the second network has queued its own answer, to show that an old handle
        // can't take back a newer load.
        firstLoad.Cancel();
        MainThread::Drain();
        EXPECT_EQ(calls.Names(), std::vector<std::string>{"second"}) << c.name;
    }
}

TEST(AdUnitIds, TheFormANetworkAccepts) {
    EXPECT_TRUE(SimulatedAdNetwork::IsAdUnitId("ca-app-pub-3940256099942544/1033173712"));
    // The bad ids fail in different ways: nothing at all, no prefix, one or both numbers left out,
    // a letter among the digits, a third part, a wrong prefix.
    for (const char* bad : {"", "unused", "ca-app-pub-", "ca-app-pub-123/", "ca-app-pub-/123",
                            "ca-app-pub-12a/3", "ca-app-pub-1/2/3", "xx-app-pub-1/2"})
        EXPECT_FALSE(SimulatedAdNetwork::IsAdUnitId(bad)) << bad;
}

TEST(AdNetworkSettingsFile, MembersTypesAndRanges) {
    struct Case {
        const char* text;
        std::string error;  // empty: accepted
    };
    // Names are matched by exact case, so "fillrate" is unknown. Syntax errors carry line and
    // column: the last text has 13 characters, so the input ends at 1:14.
    const Case cases[] = {
        {R"({})", ""},
        {R"({"fillRate": 0.5, "loadLatencySeconds": 0, "currencyCode": "EUR", "seed": 7})", ""},
        {R"({"fillRate": 1.5})", "ads.json: fillRate must be a number from 0 to 1"},
        {R"({"loadLatencySeconds": -1})", "ads.json: loadLatencySeconds must be a number of at least 0"},
        {R"({"currencyCode": "dollars"})",
         "ads.json: currencyCode must be a three-letter currency code such as \"USD\""},
        {R"({"paidValueMicros": 1.5})", "ads.json: paidValueMicros must be a whole number of at least 0"},
        {R"({"fillrate": 1})",
         "ads.json: unknown member \"fillrate\" (known: initLatencySeconds, "
         "loadLatencySeconds, failureRate, fillRate, showFailureRate, countdownSeconds, "
         "headlessCloseSeconds, paidValueMicros, currencyCode, seed, card)"},
        {R"({"card": {"title": "X", "textColor": "#FFF3DC"}})", ""},
        {R"({"card": {"title": 3}})", "ads.json: card: title must be a string"},
        {R"({"card": {"textColor": "orange"}})",
         "ads.json: card: textColor must be a colour such as \"#FFF3DC\""},
        {R"({"card": {"font": "x"}})",
         "ads.json: card: unknown member \"font\" (known: title, tagline, "
         "callToAction, poster, panel, button, roundButton, closeIcon, textColor)"},
        {R"({"card": []})", "ads.json: card must be an object"},
        {R"([1])", "ads.json: must be a JSON object"},
        {R"({"fillRate": 1, "fillRate": 0})", "ads.json: malformed JSON: duplicate key \"fillRate\""},
        {R"({"fillRate": )",
         "ads.json:1:14: malformed JSON: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
    };
    for (const Case& c : cases) {
        AdNetworkSettings s;
        std::string error;
        EXPECT_EQ(AdNetworkSettings::Parse(c.text, "ads.json", s, error), c.error.empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // The table checks acceptance and messages; this parse checks the values stored.
    AdNetworkSettings s;
    std::string error;
    ASSERT_TRUE(AdNetworkSettings::Parse(
        R"({"fillRate": 0.5, "currencyCode": "EUR", "seed": 7, "card": {"title": "T", "textColor": "#10203040"}})",
        "x", s, error));
    EXPECT_EQ(s.card.title, "T");
    // Eight digits give the alpha last: 0x40 is 64 of 255, about 0.25.
    EXPECT_EQ(s.card.textColor, Color::Hex(0x102030, 0x40 / 255.0f));
    EXPECT_EQ(s.fillRate, 0.5f);
    EXPECT_EQ(s.currencyCode, "EUR");
    EXPECT_EQ(s.seed, 7u);
    // A member the text leaves out keeps its default.
    EXPECT_EQ(s.failureRate, AdNetworkSettings{}.failureRate);
}

}  // namespace
