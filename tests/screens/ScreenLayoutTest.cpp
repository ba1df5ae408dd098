// The shipped levels' screens at the window shapes players use, from a 4:3 window to a portrait
// phone and an ultra-wide monitor: what is read or tapped at the same time lies apart and on
// screen, the menu cards fit, the tutorial hand's gesture never covers its message, and a resize
// lays the screen out again (back to the authored places at 1280x720).
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/SceneObject.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "screens/AnimatedPanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ScreenSize {
    int width, height;
};

std::string Name(ScreenSize s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

constexpr ScreenSize kSizes[] = {
    {1280, 720}, {960, 540},   {800, 600},   {1280, 800},  {1280, 1024},
    {720, 1280}, {1080, 2400}, {1920, 1080}, {2560, 1080}, {3840, 1080},
};
// Level1 is authored on its own; the other levels take their screens from the level kit.
constexpr const char* kScenes[] = {"Level1", "Level2"};

// Everything on screen together while riding: the HUD, the run clock, the corner buttons, the
// tutorial's message and the on-screen controls.
constexpr const char* kRiding[] = {
    "HudCanvas/StatusPanel",  "HudCanvas/BowPanel",          "HudCanvas/SwordPanel",
    "HudCanvas/RunClock",     "RaceCanvas/GhostToggle",      "MenuCanvas/SettingsBtn",
    "MenuCanvas/PauseBtn",    "TutorialCanvas/TutorialText", "InputCanvas/BackwardBtn",
    "InputCanvas/ForwardBtn", "InputCanvas/DashBtn",         "InputCanvas/JumpBtn",
    "InputCanvas/RunToggle",
};

bool Overlap(const UiRect& a, const UiRect& b) {
    constexpr float kRounding = 0.01f;  // pixels
    return a.min.x < b.max().x - kRounding && b.min.x < a.max().x - kRounding &&
           a.min.y < b.max().y - kRounding && b.min.y < a.max().y - kRounding;
}

bool OnScreen(const UiRect& r, ScreenSize s) {
    constexpr float kRounding = 0.01f;
    return r.min.x >= -kRounding && r.min.y >= -kRounding && r.max().x <= s.width + kRounding &&
           r.max().y <= s.height + kRounding;
}

std::string Show(const UiRect& r) {
    return "[" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + " .. " +
           std::to_string(r.max().x) + ", " + std::to_string(r.max().y) + "]";
}

// For EXPECT_PRED_FORMAT2: two screen rectangles that do not meet.
::testing::AssertionResult Apart(const char*, const char*, const UiRect& a, const UiRect& b) {
    if (!Overlap(a, b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Show(a) << " meets " << Show(b);
}

class ScreenLayout : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Module<Input>();
        render = &engine.Module<RenderModule>();
        ASSERT_TRUE(library.Open(fs::path(SUNDOWN_SOURCE_DIR) / "content")) << library.problems().Summary();
        engine.Module<SceneManager>().SetContent(&library);
    }

    bool Load(const char* scene, ScreenSize size) {
        if (!render->UseOffscreen(size.width, size.height)) return false;
        if (!engine.Module<SceneManager>().LoadSceneNow(scene)) return false;
        engine.Frame(1.0f / 60);
        return true;
    }
    void Resize(ScreenSize size) {
        ASSERT_TRUE(render->UseOffscreen(size.width, size.height));
        engine.Frame(1.0f / 60);
    }
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) engine.Frame(1.0f / 60);
    }

    // The element whose path ends in `path` (the level kit's sit one level further down).
    SceneObject* Find(const std::string& path) const {
        for (const auto& o : engine.ActiveScene().objects()) {
            const std::string p = o->Path();
            if (p == path || (p.size() > path.size() && p.ends_with("/" + path))) return o.get();
        }
        ADD_FAILURE() << "no " << path;
        return nullptr;
    }
    RectTransform* Rect(const std::string& path) const {
        SceneObject* o = Find(path);
        RectTransform* r = o ? o->GetComponent<RectTransform>() : nullptr;
        if (o && !r) ADD_FAILURE() << path << " has no RectTransform";
        return r;
    }
    UiRect ScreenRect(const std::string& path) const {
        const RectTransform* r = Rect(path);
        return r ? r->ScreenRect() : UiRect{};
    }

    void ExpectRidingScreenSound(ScreenSize size) {
        std::vector<UiRect> rects;
        for (const char* path : kRiding) {
            rects.push_back(ScreenRect(path));
            EXPECT_TRUE(OnScreen(rects.back(), size)) << path << " is not wholly on screen";
        }
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_PRED_FORMAT2(Apart, rects[i], rects[j])
                    << " (" << kRiding[i] << ", " << kRiding[j] << ")";
    }

    void ExpectHandClearOfMessage() {
        const UiRect message = ScreenRect("TutorialCanvas/TutorialText");
        RectTransform* hand = Rect("TutorialCanvas/Hand");
        ASSERT_NE(hand, nullptr);
        int seen = 0;
        for (int frame = 0; frame < 110; ++frame) {  // a whole cycle of the gesture
            engine.Frame(1.0f / 60);
            if (!hand->gameObject().activeInHierarchy()) continue;
            ++seen;
            EXPECT_PRED_FORMAT2(Apart, hand->ScreenRect(), message) << " at frame " << frame;
        }
        EXPECT_GT(seen, 0) << "the hand never showed";
    }

    Engine engine;
    RenderModule* render = nullptr;
    ContentLibrary library;
};

TEST_F(ScreenLayout, WhatIsShownWhileRidingLiesApartAndOnScreenAtEverySize) {
    for (const char* scene : kScenes)
        for (const ScreenSize size : kSizes) {
            SCOPED_TRACE(std::string(scene) + " at " + Name(size));
            ASSERT_TRUE(Load(scene, size));
            ExpectRidingScreenSound(size);
        }
}

// The hand mimes the bow's drag near the middle of the screen; wherever the message had to go, no
// frame of the gesture lies over it.
TEST_F(ScreenLayout, TheTutorialHandNeverCoversItsMessage) {
    for (const ScreenSize size : kSizes) {
        SCOPED_TRACE(Name(size));
        ASSERT_TRUE(Load("Level1", size));
        ExpectHandClearOfMessage();
    }
}

// The pause menu's card and the settings card are read and tapped as a whole: every edge on screen,
// the settings card's 700 canvas units of height on a 21:9 or 32:9 monitor too.
TEST_F(ScreenLayout, MenuCardsFitTheScreenAtEverySize) {
    const struct {
        const char* animator;
        const char* card;
    } cards[] = {
        {"MenuCanvas/PauseMenu", "MenuCanvas/MenuCard"},
        {"MenuCanvas/SettingsAnimator", "MenuCanvas/SettingsCard"},
    };
    for (const ScreenSize size : kSizes)
        for (const auto& c : cards) {
            SCOPED_TRACE(std::string(c.card) + " at " + Name(size));
            ASSERT_TRUE(Load("Level1", size));
            SceneObject* animator = Find(c.animator);
            ASSERT_NE(animator, nullptr);
            AnimatedPanel* panel = animator->GetComponent<AnimatedPanel>();
            ASSERT_NE(panel, nullptr);
            panel->ShowPanel();
            Seconds(0.5f);
            ASSERT_TRUE(panel->IsVisible());
            EXPECT_TRUE(OnScreen(ScreenRect(c.card), size));
        }
}

TEST_F(ScreenLayout, AResizeLaysTheScreenOutAgainAndBackToTheAuthoredPlaces) {
    ASSERT_TRUE(Load("Level1", {1280, 720}));
    RectTransform* message = Rect("TutorialCanvas/TutorialText");
    RectTransform* clock = Rect("HudCanvas/RunClock");
    ASSERT_TRUE(message && clock);
    const Vec2 messageAt = message->anchoredPosition, clockAt = clock->anchoredPosition;

    for (const ScreenSize size : {ScreenSize{720, 1280}, ScreenSize{800, 600}}) {
        SCOPED_TRACE(Name(size));
        Resize(size);
        ExpectRidingScreenSound(size);
        EXPECT_LT(message->anchoredPosition.y, messageAt.y) << "the message went down, under the HUD";
    }
    // The gesture keeps under the message where a resize put it.
    Resize({1280, 800});
    ExpectHandClearOfMessage();
    Resize({1280, 720});
    EXPECT_EQ(message->anchoredPosition, messageAt);
    EXPECT_EQ(clock->anchoredPosition, clockAt);

    // A card shown on a screen with room for it still fits when the screen gets too short for it.
    SceneObject* settings = Find("MenuCanvas/SettingsAnimator");
    ASSERT_NE(settings, nullptr);
    settings->GetComponent<AnimatedPanel>()->ShowPanel();
    Seconds(0.5f);
    EXPECT_TRUE(OnScreen(ScreenRect("MenuCanvas/SettingsCard"), {1280, 720}));
    Resize({3840, 1080});
    EXPECT_TRUE(OnScreen(ScreenRect("MenuCanvas/SettingsCard"), {3840, 1080}));
}

}  // namespace
