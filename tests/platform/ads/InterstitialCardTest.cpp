// The interstitial card as the simulated network shows it: it takes every input event while it is
// up, closes by its close button (mouse or touch), Escape or, headless, by itself, and reports what
// happened to the ad's events.
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/MainThread.h"
#include "platform/ads/InterstitialCard.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/render/Screen.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

SDL_Event MouseDown(SDL_FRect r) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<Sint32>(r.x + r.w / 2);
    e.button.y = static_cast<Sint32>(r.y + r.h / 2);
    return e;
}
// SDL gives finger positions as fractions of the window, from 0 to 1, not in pixels, so the middle
// is divided by the default screen size, the same size `layout` is worked out for.
SDL_Event FingerDown(SDL_FRect r) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.x = (r.x + r.w / 2) / Screen::kDefaultWidth;
    e.tfinger.y = (r.y + r.h / 2) / Screen::kDefaultHeight;
    return e;
}
SDL_Event Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
}

class Card : public ::testing::Test {
public:
    Engine engine;
    Input& input = engine.Module<Input>();
    InterstitialCard& card = engine.Module<InterstitialCard>();
    SimulatedAdNetwork network{Settings(), AdDelivery::Mode::MainThreadOnly};
    std::shared_ptr<InterstitialAd> ad;
    std::vector<std::string> events;
    std::vector<Subscription> subscriptions;
    const InterstitialCard::Layout layout =
        InterstitialCard::LayoutFor(Screen::kDefaultWidth, Screen::kDefaultHeight);

    // No latency, no failures and a fill rate of 1 mean one frame is enough to get an ad. At the
    // 1/60 s step of Frames, the 0.5 s countdown is 30 frames and the 2 s headless close is 120;
    // the frame counts in the tests depend on both.
    static AdNetworkSettings Settings() {
        AdNetworkSettings s;
        s.loadLatencySeconds = 0;
        s.failureRate = 0;
        s.fillRate = 1;
        s.countdownSeconds = 0.5f;
        s.headlessCloseSeconds = 2;
        return s;
    }
    void SetUp() override { network.SetPresenter(&card); }
    // Starts from empty lists, so a pass of a loop sees just its own ad's events. `load` has to
    // stay in scope over Frames, since destroying the handle takes the load back before its answer
    // is delivered.
    void LoadAd() {
        events.clear();
        subscriptions.clear();
        PendingAdLoad load = network.LoadInterstitial("ca-app-pub-1/2", {}, [&](auto a, auto) { ad = a; });
        Frames(1);
        ASSERT_TRUE(ad);
        subscriptions.push_back(
            ad->OnAdFullScreenContentOpened.Subscribe([&] { events.push_back("opened"); }));
        subscriptions.push_back(ad->OnAdClicked.Subscribe([&] { events.push_back("clicked"); }));
        subscriptions.push_back(
            ad->OnAdFullScreenContentClosed.Subscribe([&] { events.push_back("closed"); }));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
    }
    // Looks at the last event, so anything raised after the close makes this false, as does an
    // empty list.
    bool Closed() const { return !events.empty() && events.back() == "closed"; }
};

TEST_F(Card, TakesAllInputUntilClosedByEachWay) {
    struct Way {
        const char* name;
        std::function<void(Card&)> close;
        int framesAfter;  // frames to run after `close` for it to take effect
    };
    const Way ways[] = {
        {"mouse press on the close button",
         [](Card& c) { c.input.HandleSdlEvent(MouseDown(c.layout.round)); }, 1},
        {"touch on the close button", [](Card& c) { c.input.HandleSdlEvent(FingerDown(c.layout.round)); }, 1},
        {"Escape", [](Card& c) { c.input.HandleSdlEvent(Key(SDLK_ESCAPE, true)); }, 1},
        {"by itself, headless", [](Card&) {}, 100},
    };
    for (const Way& way : ways) {
        LoadAd();
        input.HandleSdlEvent(Key(SDLK_RIGHT, true));  // held before the ad: released by it
        Frames(1);
        // Makes sure the key really counts as held first; otherwise the false reading under the ad
        // would prove nothing.
        ASSERT_TRUE(input.KeyHeld(SDLK_RIGHT)) << way.name;
        ad->Show();
        Frames(1);
        ASSERT_TRUE(card.showing()) << way.name;
        EXPECT_EQ(events, std::vector<std::string>{"opened"}) << way.name;
        // No key-up was sent, so the release has to come from the ad taking over the input.
        EXPECT_FALSE(input.KeyHeld(SDLK_RIGHT)) << way.name;

        // Nothing reaches the game while it is up; the close button does nothing before the countdown.
        input.HandleSdlEvent(Key(SDLK_SPACE, true));
        input.HandleSdlEvent(MouseDown(layout.round));
        input.HandleSdlEvent(FingerDown(layout.panel));
        input.HandleSdlEvent(Key(SDLK_ESCAPE, true));
        Frames(1);
        EXPECT_TRUE(card.showing()) << way.name;
        EXPECT_FALSE(input.KeyHeld(SDLK_SPACE)) << way.name;
        EXPECT_FALSE(input.MouseHeld(0)) << way.name;
        EXPECT_EQ(input.touchCount(), 0) << way.name;
        EXPECT_EQ(input.AxisRaw("Horizontal"), 0) << way.name;

        // With the two frames before, this makes 42 frames or 0.7 s: beyond the 0.5 s countdown
        // and short of the 2 s headless close. The last way then adds 100 frames, 142 in total or
        // about 2.4 s, and so closes with no input.
        Frames(40);  // past the countdown
        ASSERT_TRUE(card.closable()) << way.name;
        way.close(*this);
        Frames(way.framesAfter);
        EXPECT_FALSE(card.showing()) << way.name;
        EXPECT_TRUE(Closed()) << way.name;
        // The game has its input back.
        input.HandleSdlEvent(Key(SDLK_SPACE, false));
        // The key-up goes first because the press sent under the ad had none, so this is a fresh
        // press.
        input.HandleSdlEvent(Key(SDLK_SPACE, true));
        Frames(1);
        EXPECT_TRUE(input.KeyHeld(SDLK_SPACE)) << way.name;
        // Leaves no key down for the next way; Right has been down since the start of the pass.
        input.HandleSdlEvent(Key(SDLK_SPACE, false));
        input.HandleSdlEvent(Key(SDLK_RIGHT, false));
    }
}

// The press goes in before the first frame, well before the countdown ends, so a click does not
// wait for the countdown, and it leaves the card open. One frame must deliver both events, opened
// first.
TEST_F(Card, APressOnTheCallToActionIsAClick) {
    LoadAd();
    ad->Show();
    input.HandleSdlEvent(MouseDown(layout.button));
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "clicked"}));
    EXPECT_TRUE(card.showing());
}

// Loading a second ad while one is up works; showing it is what gets refused, and the refusal
// arrives as a failed event.
TEST_F(Card, OneAtATime) {
    LoadAd();
    ad->Show();
    std::shared_ptr<InterstitialAd> second;
    PendingAdLoad load = network.LoadInterstitial("ca-app-pub-1/2", {}, [&](auto a, auto) { second = a; });
    Frames(1);
    ASSERT_TRUE(second);
    std::string failure;
    Subscription s =
        second->OnAdFullScreenContentFailed.Subscribe([&](AdError e) { failure = e.ToString(); });
    second->Show();
    Frames(1);
    EXPECT_EQ(failure, "The ad could not be shown: another ad is showing.");
}

}  // namespace
