// The tutorial hand on a real engine with the input service fed by input-script lines: the steps a
// press, drag and release take it through, the mime's timing on unscaled time, and completion kept
// in a real preference store.
#include "platform/DataDir.h"
#include "platform/Preferences.h"
#include "platform/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"
#include "screens/TutorialHandController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A 1280x720 overlay canvas (one canvas unit a pixel, origin at the centre) with the hand and a
// text label where Level1 has it, across the top; the controller sits on an element of the canvas.
struct TutorialScene : UiFixture {
    SceneObject* hand;
    SceneObject* textObject;
    Text* text;
    TutorialHandController* tutorial;
    int swordTouches = 0;

    explicit TutorialScene(bool playOnlyOnce = false, bool start = true) {
        frameDelta = 0.05f;
        hand = Element("Hand", {}, {128, 160});
        textObject = Element("TutorialText", {0, 360 - 84 - 52}, {560, 104});
        text = textObject->AddComponent<Text>();
        text->text = "authored";
        // Authored before it wakes, as content is: on an object that is switched on afterwards.
        SceneObject* holder = scene.CreateObject("Tutorial", &canvasObject->transform());
        holder->SetActive(false);
        tutorial = holder->AddComponent<TutorialHandController>();
        tutorial->handUI = hand->GetComponent<RectTransform>();
        tutorial->tutorialTextObject = textObject;
        tutorial->playOnlyOnce = playOnlyOnce;
        tutorial->onSwordTouch.AddListener([this](const OperationArg&) {
            ++swordTouches;
            EXPECT_EQ(tutorial->CurrentStep(), TutorialStep::SwordTap) << "fired before completion";
        });
        holder->SetActive(true);
        if (start) Frame();
    }
    ~TutorialScene() { Time::SetTimeScale(1); }

    Vec2 HandAt() const { return hand->GetComponent<RectTransform>()->anchoredPosition; }
    float HandScale() const { return hand->transform().localScale().x; }
    float HandAlpha() const { return hand->GetComponent<CanvasGroup>()->alpha; }
    void Seconds(float s) { Wait(static_cast<int>(s / frameDelta + 0.5f)); }
};

// Each step is an input-script line sent before its own frame.
void Play(TutorialScene& s, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) s.SendFrame(line);
}

TEST(TutorialHandTest, StartsOnTheBowStepWithTheHandShown) {
    TutorialScene s;
    EXPECT_EQ(s.tutorial->CurrentStep(), TutorialStep::ArrowDrag);
    EXPECT_EQ(s.text->text, "Hold and drag to aim the bow\nRelease to shoot the arrow");
    EXPECT_TRUE(s.hand->activeSelf());
    EXPECT_TRUE(s.textObject->activeSelf());
    EXPECT_FALSE(s.hand->GetComponent<UiImage>()->raycastTarget) << "the hand lets touches through";
}

TEST(TutorialHandTest, StepsThroughDragsAndTaps) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        TutorialStep want;
        int swordTouches;
    };
    const Case cases[] = {
        {"a 59 px drag is too short",
         {"pointer down 800 400", "pointer move 741 400", "pointer up 741 400"},
         TutorialStep::ArrowDrag,
         0},
        {"exactly 60 px is enough",
         {"pointer down 800 400", "pointer move 740 400", "pointer up 740 400"},
         TutorialStep::SwordTap,
         0},
        {"diagonal 36-48-60",
         {"pointer down 800 400", "pointer move 764 352", "pointer up 764 352"},
         TutorialStep::SwordTap,
         0},
        {"a detour back near the start does not count",
         {"pointer down 800 400", "pointer move 400 200", "pointer move 790 400", "pointer up 790 400"},
         TutorialStep::ArrowDrag,
         0},
        {"a tap alone does nothing on the bow step",
         {"pointer down 800 400", "pointer up 800 400"},
         TutorialStep::ArrowDrag,
         0},
        {"then any tap completes",
         {"pointer down 800 400", "pointer move 600 300", "pointer up 600 300", "pointer down 10 700",
          "pointer up 10 700"},
         TutorialStep::Done,
         1},
        {"a touch works as the mouse does",
         {"touch down 0 800 400", "touch move 0 600 300", "touch up 0 600 300", "touch down 0 100 100",
          "touch up 0 100 100"},
         TutorialStep::Done,
         1},
        // Only the first finger is read: the second one's long drag counts for nothing.
        {"two fingers: only the first counts",
         {"touch down 0 800 400", "touch down 1 100 100", "touch move 1 600 100", "touch up 1 600 100",
          "touch up 0 805 400"},
         TutorialStep::ArrowDrag,
         0},
    };
    for (const Case& c : cases) {
        TutorialScene s;
        Play(s, c.lines);
        s.Frame();
        EXPECT_EQ(s.tutorial->CurrentStep(), c.want) << c.name;
        EXPECT_EQ(s.swordTouches, c.swordTouches) << c.name;
    }
}

TEST(TutorialHandTest, TheSwordStepShowsItsTextAndCompletionHidesEverything) {
    TutorialScene s;
    Play(s, {"pointer down 800 400", "pointer move 600 300", "pointer up 600 300"});
    EXPECT_EQ(s.text->text, "Tap to attack with sword");
    EXPECT_EQ(s.tutorial->Timer(), 0) << "the sword step's clock starts at its own beginning";
    Play(s, {"pointer down 300 300", "pointer up 300 300"});
    EXPECT_EQ(s.tutorial->CurrentStep(), TutorialStep::Done);
    EXPECT_FALSE(s.hand->activeSelf());
    EXPECT_FALSE(s.textObject->activeSelf());
    EXPECT_EQ(s.HandAlpha(), 0);
}

TEST(TutorialHandTest, AReleaseWithoutARecordedPressIsIgnored) {
    TutorialScene s(false, false);
    s.SendFrame("pointer down 800 400");  // the tutorial starts in this frame, after the press began
    s.tutorial->StartTutorial();
    Play(s, {"pointer move 400 200", "pointer up 400 200"});
    EXPECT_EQ(s.tutorial->CurrentStep(), TutorialStep::SwordTap) << "the first frame's press was seen";

    TutorialScene late(false, false);
    late.tutorial->SetEnabled(false);
    late.SendFrame("pointer down 800 400");
    late.tutorial->SetEnabled(true);
    Play(late, {"pointer move 400 200", "pointer up 400 200"});
    EXPECT_EQ(late.tutorial->CurrentStep(), TutorialStep::ArrowDrag) << "a press from before is no drag";
}

TEST(TutorialHandTest, APressThatEndsAfterASkipIsIgnored) {
    TutorialScene s;
    s.SendFrame("pointer down 800 400");
    s.tutorial->SkipTutorial();
    Play(s, {"pointer move 400 200", "pointer up 400 200", "pointer down 10 10", "pointer up 10 10"});
    EXPECT_EQ(s.tutorial->CurrentStep(), TutorialStep::Done);
    EXPECT_EQ(s.swordTouches, 0);
    s.tutorial->StartTutorial();
    EXPECT_EQ(s.tutorial->CurrentStep(), TutorialStep::ArrowDrag);
    EXPECT_TRUE(s.hand->activeSelf());
    EXPECT_EQ(s.text->text, "Hold and drag to aim the bow\nRelease to shoot the arrow");
}

// The default fallback points on 1280x720, as canvas positions of the hand (centre origin, plus
// the (35, -35) offset): drag from (0.7, 0.55) to (0.45, 0.35), tap at (0.5, 0.4).
constexpr Vec2 kStart{896 - 640 + 35, 396 - 360 - 35};
constexpr Vec2 kEnd{576 - 640 + 35, 252 - 360 - 35};
constexpr Vec2 kTap{640 - 640 + 35, 288 - 360 - 35};

TEST(TutorialHandTest, TheBowMimeRunsOnUnscaledTimeWhilePaused) {
    struct Mark {
        float seconds;  // since the start of the step
        Vec2 at;
        float scale;
        float alpha;
    };
    const Mark marks[] = {
        {0.05f, kStart, 1 - 0.18f * 0.05f / 0.35f, 1},
        {0.35f, kStart, 0.82f, 1},
        {0.35f + 0.85f * 0.5f, (kStart + kEnd) * 0.5f, 0.82f, 1},  // smoothstep passes halfway at half time
        {1.2f, kEnd, 0.82f, 1},
        {1.2f + 0.45f * 0.5f, kEnd, 0.91f, 1 - 0.75f * 0.5f},
        {1.65f, kEnd, 1, 0.25f},                       // the end of the release phase...
        {1.7f, kStart, 1 - 0.18f * 0.05f / 0.35f, 1},  // ...and the cycle begins again
    };
    TutorialScene s(false, false);
    s.frameDelta = 0.025f;
    Time::SetTimeScale(0);
    float elapsed = 0;
    for (const Mark& m : marks) {
        s.Seconds(m.seconds - elapsed);
        elapsed = m.seconds;
        EXPECT_NEAR(s.HandAt().x, m.at.x, 0.2f) << m.seconds;
        EXPECT_NEAR(s.HandAt().y, m.at.y, 0.2f) << m.seconds;
        EXPECT_NEAR(s.HandScale(), m.scale, 1e-3f) << m.seconds;
        EXPECT_NEAR(s.HandAlpha(), m.alpha, 1e-3f) << m.seconds;
    }
}

// A message laid out over the gesture's usual place (a narrow screen stacks it lower) pushes the whole
// drag down, the hand's top kept 8 units under the message; moved back, the gesture is as before.
TEST(TutorialHandTest, TheBowMimeKeepsUnderItsMessage) {
    TutorialScene s(false, false);
    RectTransform* message = s.textObject->GetComponent<RectTransform>();
    message->anchoredPosition = {300, 100};  // 48..152 up from the centre, over the start point
    s.Frame();
    // The hand's top at full size (its pivot is at its rectangle's centre) 8 under the message.
    const float drop = kStart.y + 80 - (48 - 8);
    EXPECT_NEAR(s.HandAt().y + 80, 48 - 8, 0.01f);
    EXPECT_NEAR(s.HandAt().x, kStart.x, 0.01f) << "only down";
    s.Seconds(1.2f);
    EXPECT_NEAR(s.HandAt().y, kEnd.y - drop, 0.2f) << "the end moves as far";

    message->anchoredPosition = {0, 360 - 84 - 52};
    s.Seconds(0.45f);  // the next cycle's first frame
    EXPECT_NEAR(s.HandAt().x, kStart.x, 0.2f);
    EXPECT_NEAR(s.HandAt().y, kStart.y, 0.2f);

    // A start point raised under the message where it is (172..276 up from the centre).
    s.tutorial->arrowStartViewport = {0.7f, 0.7f};
    s.Frame();
    EXPECT_NEAR(s.HandAt().y + 80, 172 - 8, 0.01f);
}

TEST(TutorialHandTest, TheSwordMimeTapsInPlace) {
    struct Mark {
        float seconds;
        float scale;
        float alpha;
    };
    const Mark marks[] = {
        {0.10f, 1 - 0.18f * 0.10f / 0.22f, 1},
        {0.30f, 0.82f + 0.18f * 0.08f / 0.22f, 1},
        {0.665f, 1, 1 - 0.65f * 0.5f},
        {0.95f, 1 - 0.18f * 0.06f / 0.22f, 1},
    };
    TutorialScene s;
    s.frameDelta = 0.005f;
    Play(s, {"pointer down 800 400", "pointer move 600 300", "pointer up 600 300"});
    ASSERT_EQ(s.tutorial->CurrentStep(), TutorialStep::SwordTap);
    float elapsed = 0;
    for (const Mark& m : marks) {
        s.Seconds(m.seconds - elapsed);
        elapsed = m.seconds;
        EXPECT_NEAR(s.HandAt().x, kTap.x, 0.2f) << m.seconds;
        EXPECT_NEAR(s.HandAt().y, kTap.y, 0.2f) << m.seconds;
        EXPECT_NEAR(s.HandScale(), m.scale, 0.01f) << m.seconds;
        EXPECT_NEAR(s.HandAlpha(), m.alpha, 0.01f) << m.seconds;
    }
}

TEST(TutorialHandTest, UiTargetsAndTheRiderWinOverTheViewportPoints) {
    TutorialScene s(false, false);
    s.tutorial->arrowDragStartUI = s.Element("From", {100, 50}, {10, 10})->GetComponent<RectTransform>();
    s.tutorial->arrowDragEndUI = s.Element("To", {-300, -100}, {10, 10})->GetComponent<RectTransform>();
    SceneObject* eye = s.scene.CreateObject("Main Camera");
    eye->SetTag("MainCamera");
    eye->transform().SetPosition({0, 0, -10});
    s.tutorial->worldCamera = eye->AddComponent<Camera>();  // size 5: 72 px a unit on 720 px
    SceneObject* rider = s.scene.CreateObject("Rider");
    rider->transform().SetPosition({2, 1, 0});
    s.tutorial->characterWorldTarget = &rider->transform();
    s.Frame();
    EXPECT_NEAR(s.HandAt().x, 100 + 35, 0.01f);
    EXPECT_NEAR(s.HandAt().y, 50 - 35, 0.01f);
    s.Seconds(1.2f);
    EXPECT_NEAR(s.HandAt().x, -300 + 35, 0.2f);
    EXPECT_NEAR(s.HandAt().y, -100 - 35, 0.2f);
    Play(s, {"pointer down 800 400", "pointer move 600 300", "pointer up 600 300"});
    EXPECT_NEAR(s.HandAt().x, 2 * 72 + 35, 0.01f) << "taps on the rider";
    EXPECT_NEAR(s.HandAt().y, 1 * 72 - 35, 0.01f);
}

// Two launches on one data directory: completion is remembered only when the tutorial plays once.
TEST(TutorialHandTest, CompletionIsRememberedAcrossLaunchesOnlyWhenPlayingOnce) {
    struct Case {
        bool playOnlyOnce;
        TutorialStep secondLaunch;
        int saved;
    };
    const fs::path base = fs::path(::testing::TempDir()) / "tutorial-prefs";
    for (const Case& c : {Case{true, TutorialStep::Done, 1}, Case{false, TutorialStep::ArrowDrag, 0}}) {
        const fs::path dir = base / (c.playOnlyOnce ? "once" : "always");
        fs::remove_all(dir);
        DataDir::SetExplicit(dir);
        Preferences::CloseShared();
        {
            TutorialScene first(c.playOnlyOnce);
            Play(first, {"pointer down 800 400", "pointer move 600 300", "pointer up 600 300",
                         "pointer down 1 1", "pointer up 1 1"});
            ASSERT_EQ(first.tutorial->CurrentStep(), TutorialStep::Done);
        }
        Preferences::CloseShared();  // a new process: only what reached the file is there
        {
            TutorialScene second(c.playOnlyOnce);
            EXPECT_EQ(second.tutorial->CurrentStep(), c.secondLaunch) << c.playOnlyOnce;
            EXPECT_EQ(second.hand->activeSelf(), c.secondLaunch != TutorialStep::Done);
            EXPECT_EQ(second.textObject->activeSelf(), c.secondLaunch != TutorialStep::Done);
            EXPECT_EQ(Preferences::Shared().GetInt("ArrowSwordTutorialDone", 0), c.saved);
            second.tutorial->ResetTutorialSave();
            Preferences::Shared().Save();
        }
        Preferences::CloseShared();
        {
            TutorialScene third(c.playOnlyOnce);
            EXPECT_EQ(third.tutorial->CurrentStep(), TutorialStep::ArrowDrag) << "after ResetTutorialSave";
        }
        Preferences::CloseShared();
        DataDir::SetExplicit({});
    }
}

}  // namespace
