#pragma once
// Where frames are drawn: a window, or a surface in memory (headless screenshots and tests). Both
// hand the renderer module an SDL renderer, so the same drawing code serves both.
#include <SDL2/SDL.h>

#include <string>

class Image;

class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    virtual SDL_Renderer* renderer() const = 0;
    // Drawable size in pixels (on high-DPI screens larger than the window's size in points).
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool software() const = 0;
    // Shows the finished frame (a window flips; memory needs nothing).
    virtual void Present() {}
    // The frame drawn so far, as RGBA.
    virtual bool ReadPixels(Image& out) const;
    // The frame's own pixels, when drawing code may write them directly (a software frame in
    // memory); null otherwise.
    virtual SDL_Surface* frame() const { return nullptr; }
    // Whether the frame no longer fits the target (a window resized since its frame was made).
    // Refit then makes one that does, with a new renderer: whatever was made on the old one (its
    // textures) must go first. Refit keeps the old frame when the new one cannot be made (false,
    // with the reason in `error`).
    virtual bool NeedsRefit() const { return false; }
    virtual bool Refit(std::string& error) {
        (void)error;
        return true;
    }
};
