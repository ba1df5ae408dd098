#pragma once
// The game's window: resizable, high-DPI aware, drawn by SDL's accelerated renderer with vsync. Its
// size for drawing is the drawable size in pixels, which on high-DPI screens is larger than its size
// in window points; pointer positions are scaled by pixelScale() to match.
//
// Without an accelerated renderer (a machine without a GPU, or SDL_RENDER_DRIVER=software) the game
// draws into a frame in memory of its own, as headless runs do (the same pixels, and the drawing
// code may write them directly), and each frame is copied to the window's surface to be shown.
// Where SDL's software renderer rounds otherwise than the game's own drawing (SpanImage), SDL's
// software renderer draws into the window itself.
#include "platform/Math.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/RenderTarget.h"

#include <memory>
#include <string>

struct WindowSettings {
    std::string title = "Sundown Ride";
    int width = 1280;  // window points
    int height = 720;
    bool vsync = true;
    bool fullscreen = false;
};

class Window : public RenderTarget {
public:
    // Null, with the reason in `error`, when SDL cannot open a window (no display, for instance).
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window() override;

    SDL_Window* sdl() const { return window_; }
    SDL_Renderer* renderer() const override { return frame_ ? frame_->renderer() : renderer_; }
    int width() const override;
    int height() const override;
    bool software() const override { return software_; }
    bool vsync() const { return vsync_; }
    void Present() override;
    bool ReadPixels(Image& out) const override;
    SDL_Surface* frame() const override { return frame_ ? frame_->frame() : nullptr; }
    bool NeedsRefit() const override;
    bool Refit(std::string& error) override;

    // Desktop-sized borderless fullscreen, or back to the window it was.
    void ToggleFullscreen();
    bool fullscreen() const;
    // Drawable pixels per window point, per axis.
    Vec2 pixelScale() const;

private:
    Window(SDL_Window* w, SDL_Renderer* r, bool software, bool vsync)
        : window_(w), renderer_(r), software_(software), vsync_(vsync) {}
    // The size of the window's surface (its size in pixels).
    void SurfaceSize(int& w, int& h) const;
    static std::unique_ptr<OffscreenTarget> MakeFrame(int width, int height, std::string& error);
    SDL_Window* window_;
    SDL_Renderer* renderer_;  // null while the game draws into a frame of its own
    std::unique_ptr<OffscreenTarget> frame_;
    int failedWidth_ = 0, failedHeight_ = 0;  // the size a frame could not be made at
    bool software_, vsync_;
};
