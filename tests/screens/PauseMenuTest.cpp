// The pause menu: what the time scale is while it is open and after it closes (also beside the
// result panel's own pause), what opens and closes it through the real input service (Esc, a game
// controller's Start, the window losing focus under SDL's dummy video driver), and the scenes its
// Restart and Quit load; the settings' key rows, which take Esc for themselves while they wait for
// a key.
#include "flow/FlowWorld.h"
#include "platform/Input.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/render/WindowModule.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/AnimatedPanel.h"
#include "screens/KeyBindingsPanel.h"
#include "screens/PauseMenu.h"

#include <SDL2/SDL.h>

namespace {

// Fixture for a bare pause menu in a loaded level. MakeMenu builds the menu and its two cards in
// whatever scene is active, so a test that loads another scene calls it again before touching
// menu, menuPanel or settings. Events reach the menu through Send, which feeds the input service
// and runs one frame.
class Pause : public FlowWorld {
protected:
    void SetUp() override {
        FlowWorld::SetUp();
        input = &engine->Module<Input>();
        Levels(3);
        ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
        MakeMenu();
    }
    void MakeMenu() {
        Scene& scene = engine->ActiveScene();
        // The menu's fields are filled in between Begin and End, so it is fully wired by the time
        // the batch ends.
        engine->BeginActivationBatch();
        menuPanel = Card("MenuCard");
        settings = Card("SettingsCard");
        menu = scene.CreateObject("PauseMenu")->AddComponent<PauseMenu>();
        menu->menuPanel = menuPanel;
        menu->innerPanels = {settings};
        engine->EndActivationBatch();
    }
    // The animator sits on an object of its own, apart from the card it shows and hides. With a
    // duration of 0 a card is shown or hidden at once, so tests read IsVisible() straight after
    // Open or Close without running frames.
    AnimatedPanel* Card(const char* name) {
        Scene& scene = engine->ActiveScene();
        SceneObject* card = scene.CreateObject(name);
        auto* animated = scene.CreateObject(std::string(name) + "Animator")->AddComponent<AnimatedPanel>();
        animated->panel = card->AddComponent<RectTransform>();
        animated->canvasGroup = card->AddComponent<CanvasGroup>();
        animated->animationDuration = 0;
        return animated;
    }
    // Passed to MakePanel to set up the result panel. With the lose panel's delay off,
    // ShowLosePanel has paused the game by the time the next statement opens the menu.
    static void NoAds(CowboyWinLosePanel& p) {
        p.initializeMobileAdsInThisScript = false;
        p.loadInterstitialOnStart = false;
        p.delayLosePanel = false;
    }
    // Hands an event to the input service for the next frame, then runs it.
    void Send(const SDL_Event& e) {
        input->HandleSdlEvent(e);
        Frames(1);
    }
    // Everything but type and keycode stays zero, the repeat flag included. A second key-down sent
    // to mimic holding therefore looks like a fresh press, and the input service has to know from
    // its own state that the key is already down.
    static SDL_Event Key(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        return e;
    }
    static SDL_Event Pad(SDL_GameControllerButton button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = static_cast<Uint8>(button);
        return e;
    }
    // The window ID stays 0, which does for events handed straight to the input service; the test
    // with a real window fills it in.
    static SDL_Event Focus(bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        return e;
    }

    // Comes from the engine, so it outlasts scene loads; the three pointers below belong to the
    // scene MakeMenu last ran in.
    Input* input = nullptr;
    PauseMenu* menu = nullptr;
    AnimatedPanel* menuPanel = nullptr;
    AnimatedPanel* settings = nullptr;
};

// Closing may put back the earlier scale only if nobody else changed it meanwhile. From 0.5, an
// undisturbed close gives 0.5 again, but if something sets 1 while the menu is open, the close
// leaves 1. A result panel that pauses during the menu likewise keeps the game at 0, though the
// menu opened at 1.
TEST_F(Pause, TimeStandsStillWhileOpenAndTheScaleItHadComesBack) {
    enum class Meanwhile { Nothing, ResultPanelPauses, SceneChangeSetsItRunning };
    struct Case {
        const char* name;
        float before;
        bool resultPanelFirst;  // a lost level's panel had paused the game before the menu opened
        Meanwhile meanwhile;
        float after;
    };
    const Case cases[] = {
        {"running", 1, false, Meanwhile::Nothing, 1},
        {"slowed", 0.5f, false, Meanwhile::Nothing, 0.5f},
        {"over a result panel that had paused", 1, true, Meanwhile::Nothing, 0},
        {"a result panel pauses while open", 1, false, Meanwhile::ResultPanelPauses, 0},
        {"someone set it running while open", 0.5f, false, Meanwhile::SceneChangeSetsItRunning, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Scenes().LoadSceneNow("L1"));
        MakeMenu();
        Rig r = MakePanel(NoAds);
        // Set before the lose panel is shown: the other way round, this would undo the panel's
        // pause and the menu would open over a running game.
        Time::SetTimeScale(c.before);
        if (c.resultPanelFirst) r.panel->ShowLosePanel();
        menu->Open();
        EXPECT_TRUE(menuPanel->IsVisible());
        EXPECT_EQ(Time::timeScale(), 0.0f);
        // Exact equality is right here, as a scale of 0 adds nothing to the scaled clock in any of
        // the five frames.
        const float scaled = Time::time();
        Frames(5);
        EXPECT_EQ(Time::time(), scaled) << "no scaled time passes while paused";
        if (c.meanwhile == Meanwhile::ResultPanelPauses) r.panel->ShowWinPanel();
        if (c.meanwhile == Meanwhile::SceneChangeSetsItRunning) Time::SetTimeScale(1);
        menu->Close();
        EXPECT_FALSE(menuPanel->IsVisible());
        EXPECT_EQ(Time::timeScale(), c.after);
        if (c.resultPanelFirst || c.meanwhile == Meanwhile::ResultPanelPauses) {
            EXPECT_TRUE(r.root->activeSelf()) << "the result panel is still up";
        }
    }
}

TEST_F(Pause, EscStartAndFocusLossOpenItThroughTheInputService) {
    struct Step {
        const char* name;
        SDL_Event event;
        bool open;      // the menu after the frame
        bool settings;  // the card over it
    };
    // The steps form one sequence, each starting from the state the last one left, so their order
    // matters. The unnamed ones release a button so that its next press counts as new. The last
    // step leaves the menu open, which the part after the loop relies on.
    const Step steps[] = {
        {"Esc opens", Key(SDLK_ESCAPE, true), true, false},
        {"holding Esc changes nothing", Key(SDLK_ESCAPE, true), true, false},
        {"releasing Esc neither", Key(SDLK_ESCAPE, false), true, false},
        {"Esc again closes", Key(SDLK_ESCAPE, true), false, false},
        {"", Key(SDLK_ESCAPE, false), false, false},
        {"Start opens", Pad(SDL_CONTROLLER_BUTTON_START, true), true, false},
        {"", Pad(SDL_CONTROLLER_BUTTON_START, false), true, false},
        {"A is no pause button", Pad(SDL_CONTROLLER_BUTTON_A, true), true, false},
        {"Start closes", Pad(SDL_CONTROLLER_BUTTON_START, true), false, false},
        {"", Pad(SDL_CONTROLLER_BUTTON_START, false), false, false},
        {"losing focus opens", Focus(false), true, false},
        {"gaining it back leaves the menu open", Focus(true), true, false},
        {"losing it again keeps it open", Focus(false), true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Send(s.event);
        EXPECT_EQ(menu->IsOpen(), s.open);
        EXPECT_EQ(Time::timeScale(), s.open ? 0.0f : 1.0f);
    }
    // With the settings card over the menu, Esc closes the card first.
    settings->ShowPanel();
    Send(Key(SDLK_ESCAPE, true));
    EXPECT_FALSE(settings->IsVisible());
    EXPECT_TRUE(menu->IsOpen());
    // Without this release the next Esc would count as still held and the menu would stay open.
    Send(Key(SDLK_ESCAPE, false));
    Send(Key(SDLK_ESCAPE, true));
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(Pause, RestartReloadsTheLevelAndQuitGoesToTheSplashBothRunning) {
    struct Case {
        const char* name;
        const char* active;
        bool restart;
        bool resultPanelPaused;
        const char* expected;
    };
    const Case cases[] = {
        {"restart", "L2", true, false, "L2"},
        {"restart over a paused result panel", "L2", true, true, "L2"},
        {"restart a scene outside the build order", "Bonus", true, false, "Bonus"},
        {"quit", "L2", false, false, "L0"},
    };
    // Gives the third case a scene to load by name that is not one of the numbered levels.
    WriteFile("scenes/Bonus.json", R"({"objects": []})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Scenes().LoadSceneNow(c.active));
        MakeMenu();
        // The menu now opens at scale 0, so Restart can't simply put back the scale it found: that
        // would leave the reloaded level frozen.
        if (c.resultPanelPaused) MakePanel(NoAds).panel->ShowLosePanel();
        menu->Open();
        if (c.restart) menu->RestartLevel();
        else menu->QuitToSplash();
        // The menu is checked before the frame, while its scene is still there. The scale must
        // already be 1 here, and the new scene's name is looked at only after the frame has run.
        EXPECT_FALSE(menu->IsOpen());
        EXPECT_EQ(Time::timeScale(), 1.0f);
        Frames(1);
        EXPECT_EQ(Scenes().ActiveSceneName(), c.expected);
        EXPECT_EQ(Time::timeScale(), 1.0f) << "the new scene runs";
    }
}

TEST_F(Pause, AKeyRowWaitsForAKeyTakesEscForItselfAndSavesWhatItBinds) {
    engine->BeginActivationBatch();
    auto* keys = engine->ActiveScene().CreateObject("Keys")->AddComponent<KeyBindingsPanel>();
    Text* jump = engine->ActiveScene().CreateObject("JumpKey")->AddComponent<Text>();
    Text* dash = engine->ActiveScene().CreateObject("DashKey")->AddComponent<Text>();
    Text* status = engine->ActiveScene().CreateObject("Status")->AddComponent<Text>();
    // Jump starts on Space and Dash on X, the defaults the steps below count on.
    keys->rows = {{KeyAction::Jump, jump, nullptr}, {KeyAction::Dash, dash, nullptr}};
    keys->statusText = status;
    menu->keyBindings = keys;
    engine->EndActivationBatch();
    std::vector<std::string> heard;
    // Records Jump's key name as it stands at each change notice, so the list shows both how many
    // notices came and that the new binding was in place by then.
    Subscription changed = KeyBindings::OnChanged.Subscribe(
        [&](const KeyBindings& b) { heard.push_back(b.KeysName(KeyAction::Jump)); });
    EXPECT_EQ(jump->text, "Space");
    menu->Open();
    settings->ShowPanel();

    struct Step {
        const char* name;
        std::function<void()> act;
        const char* jump;
        const char* dash;
        bool settingsShown;
    };
    // StartBinding puts the row into waiting, and the frame lets that settle before a key is sent.
    const auto ask = [&] {
        keys->StartBinding(KeyAction::Jump, 0);
        Frames(1);
    };
    // One running sequence. Esc during the first wait only restores the label. In the second wait
    // X is Dash's key, so Jump takes X and Dash gets Space in return, leaving neither without a
    // key. J then arrives with no row waiting and changes nothing, and the last Esc closes the
    // settings card but not the menu.
    const Step steps[] = {
        {"the click asks for a key", ask, "press a key", "X", true},
        {"Esc cancels, and closes nothing", [&] { Send(Key(SDLK_ESCAPE, true)); }, "Space", "X", true},
        {"", [&] { Send(Key(SDLK_ESCAPE, false)); }, "Space", "X", true},
        {"asked again", ask, "press a key", "X", true},
        {"Dash's key swaps", [&] { Send(Key(SDLK_x, true)); }, "X", "Space", true},
        {"", [&] { Send(Key(SDLK_x, false)); }, "X", "Space", true},
        {"a key pressed while not asked binds nothing", [&] { Send(Key(SDLK_j, true)); }, "X", "Space", true},
        {"Esc is the menu's again", [&] { Send(Key(SDLK_ESCAPE, true)); }, "X", "Space", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(jump->text, s.jump);
        EXPECT_EQ(dash->text, s.dash);
        EXPECT_EQ(settings->IsVisible(), s.settingsShown);
        EXPECT_TRUE(menu->IsOpen());
    }
    // A single entry: the swap changes two actions but gives one notice, and the cancelled wait
    // and the stray J give none.
    EXPECT_EQ(heard, (std::vector<std::string>{"X"}));
    EXPECT_EQ(status->text, "Jump: X; Dash now Space");
    EXPECT_EQ(Prefs().GetString("Key_Jump"), "X");
    EXPECT_EQ(Prefs().GetString("Key_Dash"), "Space");
    // Resetting updates the label and the stored name together, so the store reads Space again and
    // not the earlier X.
    keys->ResetToDefaults();
    EXPECT_EQ(jump->text, "Space");
    EXPECT_EQ(Prefs().GetString("Key_Jump"), "Space");
}

TEST_F(Pause, AWindowLosingFocusPausesTheGame) {
    // SDL reads these hints when it starts video and creates the renderer, so they have to be set
    // before the window opens. The test then needs no display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    WindowModule& windows = engine->Module<WindowModule>();
    ASSERT_TRUE(windows.Open(WindowSettings{}));
    Frames(2);
    // Opening the window must not itself have paused the game, or the check after the focus event
    // would prove nothing.
    ASSERT_FALSE(menu->IsOpen());
    SDL_Event e = Focus(false);
    e.window.windowID = SDL_GetWindowID(windows.window()->sdl());
    // Goes into SDL's own queue instead of through Send, so the menu opens only if the engine's
    // frame collects window events and passes them on to the input service.
    SDL_PushEvent(&e);
    Frames(1);
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    windows.Close();
}

}  // namespace
