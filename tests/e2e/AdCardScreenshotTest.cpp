// The house ad as the shipped content describes it (content/ads.json), drawn headless into an
// offscreen frame and read back from the PNG: the poster's sunset covers the screen, the call to
// action is a red button, and the round countdown turns into the close button; on a landscape,
// a small and a portrait phone screen, every text stays on its panel and nothing hides another.
#include "e2e/ReadPng.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/ads/InterstitialCard.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/render/Image.h"
#include "platform/render/RenderModule.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The shipped house ad, loaded and shown on an offscreen frame of w x h pixels.
struct CardOnScreen {
    AdNetworkSettings settings;
    Engine engine;
    RenderModule* render = nullptr;
    InterstitialCard* card = nullptr;
    std::unique_ptr<SimulatedAdNetwork> network;
    std::shared_ptr<InterstitialAd> ad;
    PendingAdLoad load;

    // Stays up this long headless (real seconds).
    CardOnScreen(int w, int h, float headlessCloseSeconds = 2) {
        std::string error;
        EXPECT_TRUE(AdNetworkSettings::Load(fs::path(SUNDOWN_SOURCE_DIR) / "content", settings, error))
            << error;
        settings.loadLatencySeconds = 0;
        settings.failureRate = 0;
        settings.fillRate = 1;
        settings.headlessCloseSeconds = headlessCloseSeconds;
        engine.Module<Input>();
        render = &engine.Module<RenderModule>();
        EXPECT_TRUE(render->UseOffscreen(w, h));
        card = &engine.Module<InterstitialCard>();
        network = std::make_unique<SimulatedAdNetwork>(settings, AdDelivery::Mode::MainThreadOnly);
        network->SetPresenter(card);
        load = network->LoadInterstitial("ca-app-pub-1/2", {}, [this](auto a, auto) { ad = a; });
        engine.Frame(1.0f / 60);
        if (ad) ad->Show();
    }
    ~CardOnScreen() {
        if (ad) ad->Destroy();
    }
    // The next frame, as a PNG in the build tree's screenshots/ (kept to look at), read back.
    Image Shot(const std::string& name) {
        const fs::path file = fs::path(SUNDOWN_BINARY_DIR) / "screenshots" / name;
        fs::create_directories(file.parent_path());
        render->RequestScreenshot(file);
        engine.Frame(1.0f / 60);
        return ReadPng(file);
    }
};

TEST(AdCardScreenshot, TheShippedHouseAd) {
    CardOnScreen c(1280, 720, 60);  // stays up past its countdown for the second shot
    ASSERT_TRUE(c.ad);
    const Image counting = c.Shot("ad_card_countdown.png");
    for (int i = 0; i < static_cast<int>(c.settings.countdownSeconds * 60); ++i) c.engine.Frame(1.0f / 60);
    ASSERT_TRUE(c.card->showing());
    const Image closable = c.Shot("ad_card_closable.png");
    ASSERT_EQ(counting.width(), 1280);
    ASSERT_EQ(closable.width(), 1280);

    const InterstitialCard::Layout l = InterstitialCard::LayoutFor(1280, 720);
    // The sky: indigo at the top, orange glow low down behind the mesas' ridge line.
    const Rgba8 top = counting.At(640, 2), glow = counting.At(700, 430);
    EXPECT_LT(top.r, 90) << "indigo sky at the top";
    EXPECT_GT(glow.r, 180) << "orange glow near the horizon";
    // The call to action is a red button.
    const Rgba8 button =
        counting.At(static_cast<int>(l.button.x + 12), static_cast<int>(l.button.y + l.button.h / 2));
    EXPECT_GT(button.r, 150);
    EXPECT_LT(button.g, 90);
    // The round corner button: a number while counting, a cross once it can be closed; the two
    // frames differ there and nowhere near the call to action.
    int changed = 0;
    for (int y = static_cast<int>(l.round.y); y < static_cast<int>(l.round.y + l.round.h); ++y)
        for (int x = static_cast<int>(l.round.x); x < static_cast<int>(l.round.x + l.round.w); ++x)
            changed += counting.At(x, y).r != closable.At(x, y).r;
    EXPECT_GT(changed, 50);
}

TEST(AdCardScreenshot, FitsLandscapeAndPhoneScreens) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{1280, 720}, Size{960, 540}, Size{600, 800}}) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
        CardOnScreen c(size.w, size.h);
        ASSERT_TRUE(c.ad);
        const Image shot = c.Shot(fmt::format("ad_card_{}x{}.png", size.w, size.h));
        ASSERT_EQ(shot.width(), size.w);

        const InterstitialCard::Layout l = InterstitialCard::LayoutFor(size.w, size.h);
        const auto inside = [&](const SDL_FRect& r) {
            return r.x >= 0 && r.y >= 0 && r.x + r.w <= size.w && r.y + r.h <= size.h;
        };
        const auto apart = [](const SDL_FRect& a, const SDL_FRect& b) {
            return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
        };
        for (const SDL_FRect* r : {&l.panel, &l.button, &l.badge, &l.round}) EXPECT_TRUE(inside(*r));
        EXPECT_TRUE(apart(l.panel, l.round));
        EXPECT_TRUE(apart(l.panel, l.badge));
        EXPECT_TRUE(apart(l.panel, l.button));
        // The title and tagline in cream lettering, all of it on the panel: none across the rows
        // they sit in, left or right of it (the corner buttons have lettering of their own).
        const auto cream = [](Rgba8 c) { return c.r > 225 && c.g > 210 && c.b > 180; };
        const auto in = [](const SDL_FRect& r, int x, int y) {
            return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        };
        int onPanel = 0, offPanel = 0;
        for (int y = static_cast<int>(l.panel.y); y < static_cast<int>(l.panel.y + l.panel.h); ++y)
            for (int x = 0; x < size.w; ++x) {
                if (in(l.round, x, y) || in(l.badge, x, y) || !cream(shot.At(x, y))) continue;
                ++(in(l.panel, x, y) ? onPanel : offPanel);
            }
        EXPECT_GT(onPanel, static_cast<int>(l.panel.w * l.panel.h / 20));
        EXPECT_EQ(offPanel, 0);
    }
}

}  // namespace
