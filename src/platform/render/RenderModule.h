#pragma once
// Draws the scenes: every enabled camera in rising depth (clearing with its background when it
// clears), and for each the world renderers on its culling layers in sorting order; then the UI
// canvases, then the overlays (developer tools); then the frame is shown, or kept for a screenshot.
//
// Targets: a window's (drawn every frame, vsync paces the loop) or an offscreen frame in memory drawn
// by the software renderer (headless: drawn only when a screenshot is asked for, unless told to draw
// every frame). Without a target nothing is drawn and Screen reports the 1280x720 virtual screen.
// The input service is told the screen size whenever it changes.
//
// Drawing into a window (UseWindow), the module owns two of the developer keys, as it owns what they
// toggle: F3 shows the developer overlay (which then takes the pointer while it is over it), F12
// saves a screenshot in the data directory. The window module owns the window and its events.
#include "platform/Engine.h"
#include "platform/Event.h"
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
class Renderer;
class Window;
class WindowModule;
class TextureCache;
class UiRenderer;

class RenderModule : public EngineModule {
public:
    explicit RenderModule(Engine& engine);
    ~RenderModule() override;

    // --- targets ---
    // A software-rendered frame of the given size. False (logged) when it cannot be made.
    bool UseOffscreen(int width, int height);
    // Draws into the module's open window until it closes (false when none is open).
    bool UseWindow(WindowModule& window);
    void SetTarget(std::unique_ptr<RenderTarget> target);
    RenderTarget* target() const { return target_; }
    int width() const;
    int height() const;
    // Raised with the new size whenever the screen the cameras draw to changes size (a new target,
    // a resized window), so layouts that depend on its shape are worked out again.
    Event<int, int> OnScreenResized;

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

    struct Stats {  // of the frame drawn last
        int cameras = 0;
        int renderers = 0;  // drawn (after culling), summed over cameras
        int drawCalls = 0;
        int uiElements = 0;
    };
    const Stats& lastStats() const { return stats_; }
    // The developer overlay (made on first use; null without a target).
    DevOverlay* overlay();
    TextureCache* textures() const { return textures_.get(); }
    UiRenderer* ui() const { return ui_.get(); }

    void PollInput() override;
    void Render() override;

private:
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
    void ReplaceTarget(RenderTarget* target, std::unique_ptr<RenderTarget> owned);
    // What is made on the target's renderer (textures, the UI's, the gradient): dropped before the
    // renderer goes, made for a new one.
    void DropRendererParts();
    void MakeRendererParts();
    // A new frame for a target whose size changed (a window drawn in a frame of the game's own).
    void RefitTarget();
    // The window's events before the game sees them: true when they are ours (F3, F12, the overlay's).
    bool DeveloperEvent(const SDL_Event& event);

    Engine* engine_;
    RenderTarget* target_ = nullptr;
    std::unique_ptr<RenderTarget> ownedTarget_;  // an offscreen frame; a window is its module's
    Window* window_ = nullptr;                   // target_ when it is a window
    std::vector<Subscription> windowEvents_;
    std::unique_ptr<DevOverlay> overlay_;
    int syncedWidth_ = 0, syncedHeight_ = 0;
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
    // The gradient background at the target's full size, so each frame copies it unscaled and
    // unblended (a stretched copy costs SDL's software renderer a temporary frame-sized surface);
    // a frame whose pixels are ours gets its rows filled instead, from the colour of each.
    SDL_Texture* gradient_ = nullptr;
    std::vector<std::uint32_t> gradientRows_;  // ARGB, top row first
    Color gradientKey_[3] = {};
    float gradientMiddleKey_ = -1;
    int gradientWidth_ = 0, gradientHeight_ = 0;
};
