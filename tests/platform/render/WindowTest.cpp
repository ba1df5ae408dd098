// The window path, on SDL's dummy video driver: a real SDL window, no display needed. Drawn as on a
// machine without a GPU (SDL's software renderer asked for): GL drivers are not on every machine,
// and the ones that are keep allocations until exit that the leak checker would count against us.
#include "RenderFixture.h"
#include "platform/DataDir.h"
#include "platform/Input.h"
#include "platform/render/Screen.h"
#include "platform/render/SpanImage.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Window.h"
#include "platform/render/WindowModule.h"

#include <SDL2/SDL.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class WindowTest : public ::testing::Test, public EngineFixture {
protected:
    Input* input = nullptr;
    WindowModule* windows = nullptr;
    RenderModule* render = nullptr;
    Camera* camera = nullptr;
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        input = &engine.Module<Input>();
        windows = &engine.Module<WindowModule>();
        render = &engine.Module<RenderModule>();
        ASSERT_TRUE(windows->Open(WindowSettings{}));
        ASSERT_TRUE(render->UseWindow(*windows));
        SceneObject* cam = scene.CreateObject("Camera");
        cam->transform().SetPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
        camera->backgroundColor = Color::Hex(0x102030);
        DefineSolidSprite("test_window_red", Color::Hex(0xE74C3C));
    }
    static void Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
    }
};

// The pixels that differ between two frames of one size (all of them when the sizes differ).
std::size_t Differing(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return a.pixels().size() + b.pixels().size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.pixels().size(); ++i) n += a.pixels()[i] != b.pixels()[i];
    return n;
}

TEST_F(WindowTest, DrawsWhatTheOffscreenFrameDraws) {
    // Drawn in a frame of the game's own, as a headless run draws (where SDL rounds as the game's
    // own drawing does; elsewhere, as in the browser, SDL draws into the window itself).
    const bool own = SpanImage::MatchesSdl();
    EXPECT_EQ(windows->window()->frame() != nullptr, own);
    EXPECT_EQ(Screen::width(), windows->window()->width());
    // A gradient sky, an opaque sprite, and one tinted, see-through, stretched and turned over it.
    camera->gradientBackground = true;
    camera->gradientTop = Color::Hex(0x3050A0);
    SceneObject* o = scene.CreateObject("Red");
    o->transform().SetPosition({2, 1, 0});
    o->AddComponent<SpriteRenderer>()->sprite = "test_window_red";
    SceneObject* ghost = scene.CreateObject("Ghost");
    ghost->transform().SetPosition({2.3f, 1.2f, 0});
    ghost->transform().SetLocalScale({1.7f, 0.6f, 1});
    ghost->transform().SetRotation(30);
    auto* tinted = ghost->AddComponent<SpriteRenderer>();
    tinted->sprite = "test_window_red";
    tinted->color = {0.3f, 0.9f, 0.5f, 0.6f};
    Frames(1);
    Image shown;
    ASSERT_TRUE(render->Capture(shown));
    ASSERT_TRUE(render->UseOffscreen(shown.width(), shown.height()));
    Image offscreen;
    ASSERT_TRUE(render->DrawFrame());
    ASSERT_TRUE(render->Capture(offscreen));
    if (own) {
        EXPECT_EQ(Differing(shown, offscreen), 0u);
    }
    const Vec3 at = camera->WorldToScreenPoint({1.6f, 0.6f, 0});
    for (const Image* img : {&shown, &offscreen})
        EXPECT_TRUE(Near(img->AtFromBottom(static_cast<int>(at.x), static_cast<int>(at.y)),
                         Rgba8::From(Color::Hex(0xE74C3C))));
}

TEST_F(WindowTest, ClosingTheWindowAsksTheEngineToQuit) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Frames(1);
    EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(WindowTest, WindowEventsReachTheirListeners) {
    std::vector<std::string> seen;
    Subscription focus = windows->OnFocusChanged.Subscribe(
        [&](bool gained) { seen.push_back(gained ? "focus gained" : "focus lost"); });
    Subscription resized = windows->OnResized.Subscribe(
        [&](int w, int h) { seen.push_back("resized " + std::to_string(w) + "x" + std::to_string(h)); });
    Subscription close = windows->OnCloseRequested.Subscribe([&] { seen.push_back("close"); });
    for (Uint8 what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(windows->window()->sdl());
        SDL_PushEvent(&e);
    }
    Frames(1);
    SDL_SetWindowSize(windows->window()->sdl(), 640, 480);
    Frames(1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Frames(1);
    const std::string size =
        std::to_string(windows->window()->width()) + "x" + std::to_string(windows->window()->height());
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "focus lost");
    EXPECT_EQ(seen[1], "focus gained");
    EXPECT_EQ(seen[2], "resized " + size);
    EXPECT_EQ(seen.back(), "close");
}

TEST_F(WindowTest, ClosingTheModuleLetsTheRendererGo) {
    windows->Close();
    EXPECT_EQ(render->target(), nullptr);
    Frames(1);  // nothing left to draw into, nothing drawn
    EXPECT_EQ(Screen::width(), Screen::kDefaultWidth);
}

TEST_F(WindowTest, FunctionKeysToggleOverlayAndFullscreenAndSaveScreenshots) {
    const fs::path dir = fs::temp_directory_path() / ("sundown-window-" + std::to_string(::getpid()));
    DataDir::SetExplicit(dir);
    ASSERT_NE(render->overlay(), nullptr);
    EXPECT_FALSE(render->overlay()->visible());
    Key(SDLK_F3);
    Frames(1);
    EXPECT_TRUE(render->overlay()->visible());
    // The key is the window's, not the game's.
    const Input::KeyCode f3 = Input::KeyFromName("F3");
    ASSERT_NE(f3, 0);
    EXPECT_FALSE(input->KeyPressed(f3));
    Key(SDLK_F12);
    Frames(1);
    int shots = 0;
    for (const auto& entry : fs::directory_iterator(dir / "screenshots"))
        shots += entry.path().extension() == ".png";
    EXPECT_EQ(shots, 1);
    Key(SDLK_F11);
    Frames(1);
    EXPECT_TRUE(windows->window()->fullscreen());
    Key(SDLK_F11);
    Frames(1);
    EXPECT_FALSE(windows->window()->fullscreen());
    DataDir::SetExplicit({});
    fs::remove_all(dir);
}

TEST_F(WindowTest, PointerEventsReachTheInputServiceInScreenPixels) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = SDL_GetWindowID(windows->window()->sdl());
    move.motion.x = 100;
    move.motion.y = 20;  // from the top
    SDL_PushEvent(&move);
    Frames(1);
    const Vec2 scale = windows->window()->pixelScale();
    EXPECT_NEAR(input->mousePosition().x, 100 * scale.x, 1);
    EXPECT_NEAR(input->mousePosition().y, render->height() - 20 * scale.y, 1);  // origin bottom-left
}

TEST_F(WindowTest, ResizingChangesTheScreenTheCamerasAndInputUse) {
    SceneObject* o = scene.CreateObject("Red");
    o->AddComponent<SpriteRenderer>()->sprite = "test_window_red";
    ASSERT_NE(render->overlay(), nullptr);
    render->overlay()->SetVisible(true);
    Frames(1);
    SDL_SetWindowSize(windows->window()->sdl(), 800, 600);
    Frames(2);
    EXPECT_EQ(windows->window()->width(), 800 * windows->window()->pixelScale().x);
    EXPECT_EQ(Screen::width(), windows->window()->width());
    EXPECT_EQ(Screen::height(), windows->window()->height());
    EXPECT_EQ(input->screenWidth(), Screen::width());
    EXPECT_EQ(input->screenHeight(), Screen::height());
    // The frame follows the window, and what was made for the old one is made again for it.
    Image shown;
    ASSERT_TRUE(render->Capture(shown));
    EXPECT_EQ(shown.width(), Screen::width());
    EXPECT_EQ(shown.height(), Screen::height());
    const Vec3 at = camera->WorldToScreenPoint({0, 0, 0});
    EXPECT_TRUE(Near(shown.AtFromBottom(static_cast<int>(at.x), static_cast<int>(at.y)),
                     Rgba8::From(Color::Hex(0xE74C3C))));
    EXPECT_TRUE(render->overlay()->visible());
}

}  // namespace
