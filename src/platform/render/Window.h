#pragma once
// The game's window: resizable, high-DPI aware, drawn by SDL's accelerated renderer with vsync (or
// SDL's software renderer when no accelerated one is available). Its size for drawing is the
// drawable size in pixels, which on high-DPI screens is larger than its size in window points;
// pointer positions are scaled by pixelScale() to match.
#include "platform/Math.h"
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
    SDL_Renderer* renderer() const override { return renderer_; }
    int width() const override;
    int height() const override;
    bool software() const override { return software_; }
    bool vsync() const { return vsync_; }
    void Present() override;

    // Desktop-sized borderless fullscreen, or back to the window it was.
    void ToggleFullscreen();
    bool fullscreen() const;
    // Drawable pixels per window point, per axis.
    Vec2 pixelScale() const;

private:
    Window(SDL_Window* w, SDL_Renderer* r, bool software, bool vsync)
        : window_(w), renderer_(r), software_(software), vsync_(vsync) {}
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool software_, vsync_;
};
