/*
 * Runs a sliding, fading panel, the sound settings screen, the pause menu and a slider through an
 * engine fixture, then checks what they leave in the UI components, the mixer, the audio sources
 * and the preference file. One fixture wires an animator to a card. The other opens a temporary
 * preference store and builds the settings screen on request, so stored values must be written
 * before that build, which loads and applies them. Panel timings count the pass made within the
 * call plus the frames run after it. The time scale and the shared preferences are static state
 * that reaches across objects.
 */
#include "EngineFixture.h"
#include "TempDir.h"
#include "TestClips.h"
#include "platform/Preferences.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "screens/AnimatedPanel.h"
#include "screens/AudioSettingsPanel.h"
#include "screens/PauseMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

// A shared preference store in a fresh directory for the test's lifetime.
struct TempPrefs {
    // Declared before `dir`, which is a reference bound to this object's path.
    TempDir temp{"sundown-settings"};
    const std::filesystem::path& dir = temp.path;
    TempPrefs() { Preferences::OpenShared(dir); }
    // A destructor body runs before the members are destroyed, so the store closes while the
    // directory object still exists.
    ~TempPrefs() { Preferences::CloseShared(); }
    // What a later launch reads from the file.
    static int StoredInt(const std::filesystem::path& dir, const char* key, int fallback) {
        // A second store object reads the directory itself, so the result does not come from the
        // shared store's memory. A missing key gives `fallback`, so a test that expects a write
        // passes the opposite value.
        Preferences p;
        p.Open(dir);
        return p.GetInt(key, fallback);
    }
};

struct Panel : EngineFixture {
    AnimatedPanel* animated = nullptr;
    RectTransform* rect = nullptr;
    CanvasGroup* group = nullptr;
    explicit Panel(float duration = 0.25f) {
        // Inside the batch the animator is not activated yet, so its references and duration are
        // already set when it applies its hidden start state.
        engine.BeginActivationBatch();
        SceneObject* p = scene.CreateObject("Card");
        rect = p->AddComponent<RectTransform>();
        group = p->AddComponent<CanvasGroup>();
        // The animator has an object of its own because hiding deactivates the card's object.
        animated = scene.CreateObject("Animator")->AddComponent<AnimatedPanel>();
        animated->panel = rect;
        animated->canvasGroup = group;
        animated->animationDuration = duration;
        engine.EndActivationBatch();
    }
    bool Active() const { return rect->gameObject().activeSelf(); }
};

TEST(AnimatedPanel, StartsHiddenAtOnce) {
    // No frame is run here: the hidden state must already be in place when the activation batch
    // ends.
    Panel p;
    EXPECT_FALSE(p.animated->IsVisible());
    EXPECT_FALSE(p.Active());
    EXPECT_EQ(p.rect->anchoredPosition, Vec2(0, -300));
    EXPECT_EQ(p.rect->transform().localScale(), Vec3(0.85f, 0.85f, 0.85f));
    EXPECT_FLOAT_EQ(p.group->alpha, 0);
    EXPECT_FALSE(p.group->interactable);
    EXPECT_FALSE(p.group->blocksRaycasts);
}

// Frame by frame on unscaled time, also while the game is paused.
struct ShowCase {
    const char* name;
    float timeScale;
    int frames;   // of 1/20 s after the call
    float alpha;  // expected
    float positionY;
};

class ShowingThePanel : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowingThePanel, EasesOnUnscaledTime) {
    const ShowCase& c = GetParam();
    Panel p;
    Time::SetTimeScale(c.timeScale);
    p.Frames(1, 0.05f);  // the call comes in a frame with a delta of 0.05 s
    p.animated->ShowPanel();
    EXPECT_TRUE(p.animated->IsVisible());
    EXPECT_TRUE(p.Active());
    EXPECT_TRUE(p.group->interactable);
    // The call itself covers 0.05 s, so four more frames reach 0.05 + 4 x 0.05 = 0.25 s, the whole
    // duration.
    p.Frames(c.frames, 0.05f);
    // The expected values follow e = 3t² - 2t³. At t = 0.2 that is 0.12 - 0.016 = 0.104, which
    // puts the panel at -300 + 31.2 = -268.8.
    EXPECT_NEAR(p.group->alpha, c.alpha, 1e-4f);
    EXPECT_NEAR(p.rect->anchoredPosition.y, c.positionY, 1e-3f);
}

// The first pass runs within the call with that frame's delta: after it t = 0.2 (e = 0.104), then
// 0.4 (0.352), ... and the end values at 0.25 s.
INSTANTIATE_TEST_SUITE_P(AnimatedPanel, ShowingThePanel,
                         ::testing::Values(ShowCase{"firstPass", 1, 0, 0.104f, -300 + 300 * 0.104f},
                                           ShowCase{"twoFrames", 1, 1, 0.352f, -300 + 300 * 0.352f},
                                           ShowCase{"done", 1, 4, 1, 0},
                                           ShowCase{"pausedStillAnimates", 0, 4, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// No frame runs in this test, so both the show and the hide have to reach their end state inside
// their own calls.
TEST(AnimatedPanel, ZeroDurationAppliesTheEndWithinTheCall) {
    Panel p(0);
    p.animated->ShowPanel();
    EXPECT_FLOAT_EQ(p.group->alpha, 1);
    EXPECT_EQ(p.rect->anchoredPosition, Vec2(0, 0));
    EXPECT_FALSE(p.animated->IsAnimating());
    p.animated->HidePanel();
    EXPECT_FALSE(p.Active());
    EXPECT_FLOAT_EQ(p.group->alpha, 0);
}

TEST(AnimatedPanel, AToggleDuringAShowHidesFromWhereThePanelIs) {
    Panel p;
    p.Frames(1, 0.05f);
    p.animated->ShowPanel();
    p.Frames(2, 0.05f);  // t = 0.6: e = 0.648
    const float partway = p.group->alpha;
    EXPECT_NEAR(partway, 0.648f, 1e-4f);
    p.animated->TogglePanel();
    // The visible flag flips with the toggle, while the card's object stays active until the hide
    // has finished.
    EXPECT_FALSE(p.animated->IsVisible());
    // The hide starts from the partly shown state (its first pass already 0.05 s in) ...
    EXPECT_NEAR(p.group->alpha, partway * (1 - 0.104f), 1e-4f);
    EXPECT_TRUE(p.group->interactable) << "a hiding panel stays interactable until it is hidden";
    // Three frames bring the hide to 0.05 + 0.15 = 0.2 s. A hide shortened to the part that was
    // shown would have ended at about 0.65 x 0.25 = 0.16 s, so an active card here rules that out.
    p.Frames(3, 0.05f);
    EXPECT_TRUE(p.Active());
    // ... and lasts the full duration.
    p.Frames(2, 0.05f);
    EXPECT_FALSE(p.Active());
    EXPECT_FALSE(p.group->interactable);
    EXPECT_FALSE(p.group->blocksRaycasts);
    EXPECT_EQ(p.rect->anchoredPosition, Vec2(0, -300));
}

TEST(AnimatedPanel, WithoutItsPartsItReportsOnceAndDoesNothing) {
    EngineFixture f;
    LogCapture log;
    auto* a = f.scene.CreateObject("Animator")->AddComponent<AnimatedPanel>();
    a->ShowPanel();
    a->TogglePanel();
    // The count covers the creation of the component and both calls, so a report repeated on each
    // call would fail.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_FALSE(a->IsVisible());
}

// The settings screen with every part present, built in one batch as a scene load builds it.
struct Settings : EngineFixture {
    TempPrefs prefs;
    AudioMixer mixer;
    AudioSettingsPanel* panel = nullptr;
    Toggle* music = nullptr;
    Toggle* sounds = nullptr;
    Slider* musicLevel = nullptr;
    Button* open = nullptr;
    Button* close = nullptr;
    SceneObject* screen = nullptr;
    AudioSource* song = nullptr;
    AudioSource* effect = nullptr;

    Settings() {
        // Both child groups start at 0 dB and name the parameter through which Db reads them.
        // Master names none.
        mixer.groups = {{"Master", "", "", 0},
                        {"Music", "Master", "MusicVolume", 0},
                        {"Effects", "Master", "SoundsVolume", 0}};
    }
    // Kept apart from the constructor so that a test can store preferences first. Without a mixer
    // the panel gets a null pointer, while the fixture's mixer still exists for checking that it
    // stayed untouched.
    void Build(bool withMixer = true) {
        engine.BeginActivationBatch();
        screen = scene.CreateObject("Screen");
        music = scene.CreateObject("Music", &screen->transform())->AddComponent<Toggle>();
        sounds = scene.CreateObject("Sounds", &screen->transform())->AddComponent<Toggle>();
        musicLevel = scene.CreateObject("MusicLevel", &screen->transform())->AddComponent<Slider>();
        open = scene.CreateObject("Open")->AddComponent<Button>();
        close = scene.CreateObject("Close", &screen->transform())->AddComponent<Button>();
        song = scene.CreateObject("Song")->AddComponent<AudioSource>();
        effect = scene.CreateObject("Effect")->AddComponent<AudioSource>();
        // The panel component sits outside the screen it opens and closes, so deactivating the
        // screen leaves it active.
        panel = scene.CreateObject("Settings")->AddComponent<AudioSettingsPanel>();
        panel->settingsButton = open;
        panel->closeButton = close;
        panel->settingsPanel = screen;
        panel->musicToggle = music;
        panel->soundsToggle = sounds;
        panel->musicVolumeSlider = musicLevel;
        panel->audioMixer = withMixer ? &mixer : nullptr;
        // The null entry means that muting has to step over an unset source.
        panel->musicSources = {song, nullptr};
        panel->soundSources = {effect};
        engine.EndActivationBatch();
    }
    float Db(const char* parameter) const {
        // 123 matches no level expected in these tests, so a lookup that writes nothing fails the
        // comparison.
        float db = 123;
        mixer.GetFloat(parameter, db);
        return db;
    }
    // Calls the button's listeners directly, without going through pointer events.
    static void Click(Button* b) { b->onClick.Invoke(); }
};

struct LoadCase {
    const char* name;
    // An empty optional means that the key is not stored at all, which differs from a stored 0.
    std::optional<int> musicStored, soundsStored;
    bool musicOn, soundsOn;
    float musicDb, soundsDb;
};

class LoadingSettings : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadingSettings, SetTheTogglesQuietlyAndApplyThemInDecibels) {
    const LoadCase& c = GetParam();
    Settings s;
    // Must come before Build, because the panel reads the keys when the batch ends.
    if (c.musicStored) Preferences::Shared().SetInt("MusicEnabled", *c.musicStored);
    if (c.soundsStored) Preferences::Shared().SetInt("SoundsEnabled", *c.soundsStored);
    int notified = 0;
    s.Build();
    s.music->onValueChanged.AddListener([&](const OperationArg&) { ++notified; });
    EXPECT_EQ(s.music->isOn(), c.musicOn);
    EXPECT_EQ(s.sounds->isOn(), c.soundsOn);
    EXPECT_FLOAT_EQ(s.Db("MusicVolume"), c.musicDb);
    EXPECT_FLOAT_EQ(s.Db("SoundsVolume"), c.soundsDb);
    EXPECT_EQ(s.song->mute, !c.musicOn);
    EXPECT_EQ(s.effect->mute, !c.soundsOn);
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(Preferences::Shared().HasKey("MusicEnabled") && !c.musicStored) << "loading writes nothing";
    EXPECT_FALSE(s.screen->activeSelf()) << "the screen starts closed";
}

// An absent key reads as on, and the stored values 2 and -1 read as off just like 0. On is 0 dB
// here because no slider level is stored, and off is -80 dB.
INSTANTIATE_TEST_SUITE_P(AudioSettingsPanel, LoadingSettings,
                         ::testing::Values(LoadCase{"absent", {}, {}, true, true, 0, 0},
                                           LoadCase{"musicOff", 0, {}, false, true, -80, 0},
                                           LoadCase{"soundsOff", {}, 0, true, false, 0, -80},
                                           LoadCase{"otherValuesReadOff", 2, -1, false, false, -80, -80},
                                           LoadCase{"bothOn", 1, 1, true, true, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioSettingsPanel, SwitchingSavesAtOnceAndAppliesToMixerAndSources) {
    Settings s;
    s.Build();
    s.sounds->SetIsOn(false);
    // The fallback is 1 and the expected value 0, so a missing write would fail.
    EXPECT_EQ(TempPrefs::StoredInt(s.prefs.dir, "SoundsEnabled", 1), 0) << "on disk at once";
    EXPECT_FLOAT_EQ(s.Db("SoundsVolume"), -80);
    EXPECT_TRUE(s.effect->mute);
    EXPECT_FLOAT_EQ(s.effect->EffectiveVolume(), 0);
    // Music starts on because nothing is stored, so it is switched off first to make the second
    // call a real change.
    s.music->SetIsOn(false);
    s.music->SetIsOn(true);
    EXPECT_EQ(TempPrefs::StoredInt(s.prefs.dir, "MusicEnabled", 0), 1);
    EXPECT_FLOAT_EQ(s.Db("MusicVolume"), 0);
    EXPECT_FALSE(s.song->mute);
}

TEST(AudioSettingsPanel, WithoutAMixerOnlyTheListedSourcesAreMuted) {
    Settings s;
    Preferences::Shared().SetInt("MusicEnabled", 0);
    s.Build(false);
    EXPECT_TRUE(s.song->mute);
    // Music is stored as off, so a mixer in use would read -80; 0 is the fixture's starting value.
    EXPECT_FLOAT_EQ(s.Db("MusicVolume"), 0) << "the mixer was not touched";
    s.music->SetIsOn(true);
    EXPECT_FALSE(s.song->mute);
}

TEST(AudioSettingsPanel, TheVolumeSliderScalesTheEnabledLevel) {
    Settings s;
    s.Build();
    s.musicLevel->SetValue(0.5f);
    // Half the linear level is 20 x log10(0.5) = -6.02 dB.
    EXPECT_NEAR(s.Db("MusicVolume"), -6.0206f, 1e-3f);
    s.music->SetIsOn(false);
    EXPECT_FLOAT_EQ(s.Db("MusicVolume"), -80);
    s.music->SetIsOn(true);
    // Switching back on returns to the slider's level rather than to 0 dB, so the level has to
    // survive the time spent at -80.
    EXPECT_NEAR(s.Db("MusicVolume"), -6.0206f, 1e-3f);
    Preferences later;
    // The level has its own key, separate from the on/off value. The fallback 1 differs from 0.5,
    // so only a saved level passes.
    later.Open(s.prefs.dir);
    EXPECT_FLOAT_EQ(later.GetFloat("MusicVolumeLevel", 1), 0.5f);
}

TEST(AudioSettingsPanel, ButtonsOpenAndCloseAndLetGoWhenDestroyed) {
    Settings s;
    s.Build();
    Settings::Click(s.open);
    EXPECT_TRUE(s.screen->activeSelf());
    Settings::Click(s.close);
    EXPECT_FALSE(s.screen->activeSelf());
    s.engine.Destroy(&s.panel->gameObject());
    // The frame lets the destruction take effect before the listener lists are checked.
    s.Frames(1);
    EXPECT_TRUE(s.open->onClick.calls.empty());
    EXPECT_TRUE(s.music->onValueChanged.calls.empty());
    s.music->SetIsOn(false);  // nothing listens any more
    // The key was never written, so the fallback 1 comes back. A listener still attached would
    // have stored 0.
    EXPECT_EQ(TempPrefs::StoredInt(s.prefs.dir, "MusicEnabled", 1), 1);
}

TEST(PauseMenu, PausesWhileOpenAndResumesTheTimeScale) {
    Panel p;
    auto* menu = p.scene.CreateObject("Menu")->AddComponent<PauseMenu>();
    menu->menuPanel = p.animated;
    // A scale other than 1 tells restoring the earlier value apart from setting normal speed.
    Time::SetTimeScale(0.5f);
    menu->Open();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    // Ten frames are 0.5 s of unscaled time, twice the panel's duration.
    p.Frames(10, 0.05f);
    EXPECT_FLOAT_EQ(p.group->alpha, 1) << "the menu animates while the game stands still";
    menu->Toggle();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FALSE(p.animated->IsVisible());
}

TEST(Slider, InteractiveBarsFollowThePointerAndNotify) {
    EngineFixture f;
    auto* o = f.scene.CreateObject("Bar");
    auto* rt = o->AddComponent<RectTransform>();
    rt->sizeDelta = {200, 20};
    auto* slider = o->AddComponent<Slider>();
    // -1 lies outside the slider's range, so a missing notification cannot pass for a value.
    float heard = -1;
    slider->onValueChanged.AddListener([&](const OperationArg& a) { heard = std::get<float>(a); });
    PointerEventData e;
    // The bar is 200 wide and the point lies 50 right of its centre: (100 + 50) / 200 = 0.75.
    e.position = rt->ScreenPosition() + Vec2(50, 0);  // three quarters along
    slider->OnPointerDown(e);
    EXPECT_FLOAT_EQ(slider->value(), 0) << "a display bar ignores the pointer";
    slider->interactable = true;
    slider->OnPointerDown(e);
    EXPECT_NEAR(slider->value(), 0.75f, 1e-3f);
    EXPECT_NEAR(heard, 0.75f, 1e-3f);
    // Far left of the bar, the value stops at the lower end instead of going negative.
    e.position = rt->ScreenPosition() + Vec2(-500, 0);
    slider->OnDrag(e);
    EXPECT_FLOAT_EQ(slider->value(), 0);
}

}  // namespace
