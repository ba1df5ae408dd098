#include "platform/render/Window.h"

#include "platform/render/SpanImage.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>

std::unique_ptr<Window> Window::Open(const WindowSettings& s, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video (") + SDL_GetError() +
                "); run with --headless where there is no display";
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(s.width, 160), std::max(s.height, 90), flags);
    if (!w) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w, 320, 180);
    const Uint32 vsync = s.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    bool software = false;
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | vsync);
    SDL_RendererInfo info{};
    if (r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
        SpanImage::MatchesSdl()) {
        SDL_DestroyRenderer(r);  // asked for by name: the frame of our own below draws the same, faster
        r = nullptr;
    }
    if (!r && SpanImage::MatchesSdl() && SDL_GetWindowSurface(w)) {
        // No GPU driver: a frame in memory, copied to the window's surface.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        std::string why;
        if (auto frame = MakeFrame(ww, wh, why)) {
            std::unique_ptr<Window> own(new Window(w, nullptr, true, false));
            own->frame_ = std::move(frame);
            return own;
        }
    }
    if (!r) {
        // SDL's software renderer draws into the window: where its blits round otherwise than the
        // game's own drawing, or where no frame of our own could be made.
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
        software = true;
    }
    if (!r) {
        error = std::string("cannot create a renderer for the window (") + SDL_GetError() + ")";
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GetRendererInfo(r, &info);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<Window>(new Window(w, r, software || (info.flags & SDL_RENDERER_SOFTWARE) != 0,
                                              (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0));
}

Window::~Window() {
    frame_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::SurfaceSize(int& w, int& h) const {
    w = h = 0;
    SDL_GetWindowSize(window_, &w, &h);
}

int Window::width() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    else SurfaceSize(w, h);  // the size the frame has, or takes at the next Refit
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    else SurfaceSize(w, h);
    return h;
}

bool Window::NeedsRefit() const {
    if (renderer_) return false;  // SDL's renderers follow the window themselves
    int w = 0, h = 0;
    SurfaceSize(w, h);
    if (w == failedWidth_ && h == failedHeight_) return false;  // tried: not again every frame
    return !frame_ || frame_->width() != w || frame_->height() != h;
}

bool Window::Refit(std::string& error) {
    if (renderer_) return true;
    int w = 0, h = 0;
    SurfaceSize(w, h);
    auto frame = MakeFrame(w, h, error);
    if (!frame) {
        failedWidth_ = w;
        failedHeight_ = h;
        return false;
    }
    failedWidth_ = failedHeight_ = 0;
    frame_ = std::move(frame);
    return true;
}

std::unique_ptr<OffscreenTarget> Window::MakeFrame(int width, int height, std::string& error) {
    auto frame = OffscreenTarget::Create(width, height, error);
    // Copied over the window's surface as it is, not blended into it.
    if (frame) SDL_SetSurfaceBlendMode(frame->frame(), SDL_BLENDMODE_NONE);
    return frame;
}

void Window::Present() {
    if (renderer_) {
        SDL_RenderPresent(renderer_);
        return;
    }
    SDL_RenderFlush(frame_->renderer());
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) return;
    const SDL_Surface& from = *frame_->frame();
    const SDL_PixelFormat& f = *screen->format;
    if (f.BytesPerPixel == 4 && f.Rmask == 0xFF0000u && f.Gmask == 0xFF00u && f.Bmask == 0xFFu &&
        screen->w == from.w && screen->h == from.h && SDL_LockSurface(screen) == 0) {
        // The window's pixels hold the frame's as they are (its alpha byte, if it has one, is not
        // shown): copied row by row, which is several times faster than SDL's converting blit.
        const std::size_t row = static_cast<std::size_t>(from.w) * 4;
        for (int y = 0; y < from.h; ++y)
            std::memcpy(
                static_cast<std::uint8_t*>(screen->pixels) + static_cast<std::ptrdiff_t>(y) * screen->pitch,
                static_cast<const std::uint8_t*>(from.pixels) + static_cast<std::ptrdiff_t>(y) * from.pitch,
                row);
        SDL_UnlockSurface(screen);
    } else {
        SDL_BlitSurface(frame_->frame(), nullptr, screen, nullptr);
    }
    SDL_UpdateWindowSurface(window_);
}

bool Window::ReadPixels(Image& out) const {
    return frame_ ? frame_->ReadPixels(out) : RenderTarget::ReadPixels(out);
}

bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::ToggleFullscreen() {
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

Vec2 Window::pixelScale() const {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    pw = width();
    ph = height();
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww <= 0 || wh <= 0 || pw <= 0 || ph <= 0) return {1, 1};
    return {static_cast<float>(pw) / ww, static_cast<float>(ph) / wh};
}
