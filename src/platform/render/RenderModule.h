#pragma once
// Draws the scenes: every enabled camera in rising depth (clearing with its background when it
// clears), and for each the world renderers on its culling layers in sorting order; then the UI
// canvases, then the overlays (developer tools); then the frame is shown, or kept for a screenshot.
//
// Targets: a window (drawn every frame, vsync paces the loop) or an offscreen frame in memory drawn by
// the software renderer (headless: drawn only when a screenshot is asked for, unless told to draw
// every frame). Without a target nothing is drawn and Screen reports the 1280x720 virtual screen.
//
// With a window the module pumps SDL's events: closing the window asks the engine to quit, F11
// toggles fullscreen, F12 saves a screenshot in the data directory, F3 shows the developer overlay;
// everything else goes on to the input service (through its event source, so it arrives in the
// input phase of the frame), with mouse positions in drawable pixels. The input service is told the
// screen size whenever it changes.
#include "platform/Engine.h"
#include "platform/render/DevOverlay.h"
#include "platform/render/GeometryBatch.h"
#include "platform/render/Image.h"
#include "platform/render/RenderTarget.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Camera;
class Input;
class Renderer;
class Window;
struct WindowSettings;
class TextureCache;
class UiRenderer;

class RenderModule : public EngineModule {
public:
    explicit RenderModule(Engine& engine);
    ~RenderModule() override;

    // --- targets ---
    // A software-rendered frame of the given size. False (logged) when it cannot be made.
    bool UseOffscreen(int width, int height);
    // The game's window. False (logged) when there is no display or SDL fails.
    bool OpenWindow(const WindowSettings& settings);
    void SetTarget(std::unique_ptr<RenderTarget> target);
    RenderTarget* target() const { return target_.get(); }
    Window* window() const { return window_; }
    int width() const;
    int height() const;

    // Window targets draw every frame; offscreen ones only for screenshots unless this is set.
    void SetDrawEveryFrame(bool on) { drawEveryFrame_ = on; }

    // Writes a PNG of this frame once it is drawn (drawing it even when frames are not otherwise
    // drawn). The outcome is logged: the path on success, the reason on failure.
    void RequestScreenshot(std::filesystem::path file);
    bool screenshotPending() const { return !screenshotFile_.empty(); }
    // Called with the file and whether it was written, after each screenshot.
    std::function<void(const std::filesystem::path&, bool)> onScreenshot;

    // Draws the scenes now into the target (tests and tools). False without a target.
    bool DrawFrame();
    // The pixels of the frame drawn last.
    bool Capture(Image& out) const;

    // Something drawn over the world after the cameras (the UI canvases, the developer overlay).
    // Layers draw in the order they were added.
    using Layer = std::function<void(SDL_Renderer*, int width, int height)>;
    void AddOverlay(Layer layer) { overlays_.push_back(std::move(layer)); }

    struct Stats {
        int cameras = 0;
        int renderers = 0;  // drawn (after culling), summed over cameras
        int drawCalls = 0;
        int uiElements = 0;
    };
    const Stats& lastStats() const { return stats_; }
    const FrameTimings& timings() const { return timings_; }
    // The developer overlay (made on first use; null without a target).
    DevOverlay* overlay();
    TextureCache* textures() const { return textures_.get(); }
    UiRenderer* ui() const { return ui_.get(); }

    void PollInput() override;
    void FixedStep(float dt) override;
    void Render() override;

    // Handles one SDL event of the window; false when the game should not see it.
    bool HandleWindowEvent(const SDL_Event& event);
    // Drains SDL's queue: window events here, the rest to `input` (when given).
    void PumpEvents(Input* input);

private:
    class WindowEvents;
    struct Item {
        Renderer* renderer;
        int layer, order;
        float z;
        std::uint64_t sequence;
    };
    void DrawCamera(Camera& camera, int width, int height);
    void ClearBackground(const Camera& camera, int width, int height);
    void TakeScreenshot();
    void SyncScreenSize();

    Engine* engine_;
    std::unique_ptr<RenderTarget> target_;
    Window* window_ = nullptr;  // target_ when it is a window
    std::unique_ptr<DevOverlay> overlay_;
    bool inputHasEvents_ = false;  // the input service pumps our events as one of its sources
    int syncedWidth_ = 0, syncedHeight_ = 0;
    FrameTimings timings_;
    Uint64 frameStart_ = 0, stepsStart_ = 0, lastStep_ = 0;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<UiRenderer> ui_;
    GeometryBatch batch_;
    std::vector<Camera*> cameras_;  // scratch, reused every frame
    std::vector<Item> items_;
    std::vector<Layer> overlays_;
    std::filesystem::path screenshotFile_;
    bool drawEveryFrame_ = false;
    bool drawn_ = false;
    Stats stats_;
    // The gradient background, cached as a one-pixel-wide texture.
    SDL_Texture* gradient_ = nullptr;
    Color gradientKey_[3] = {};
    float gradientMiddleKey_ = -1;
};
