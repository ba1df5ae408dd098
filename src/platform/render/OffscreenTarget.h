#pragma once
// A frame in memory drawn by SDL's software renderer: needs no video driver at all, so headless runs
// and tests draw exactly what a window would, pixel for pixel the same code.
#include "platform/render/RenderTarget.h"

#include <memory>
#include <string>

class OffscreenTarget : public RenderTarget {
public:
    // Null (with the reason in `error`) when the size is not positive or SDL fails.
    static std::unique_ptr<OffscreenTarget> Create(int width, int height, std::string& error);
    ~OffscreenTarget() override;

    SDL_Renderer* renderer() const override { return renderer_; }
    int width() const override { return surface_->w; }
    int height() const override { return surface_->h; }
    bool software() const override { return true; }
    bool ReadPixels(Image& out) const override;
    SDL_Surface* frame() const override { return surface_; }

private:
    OffscreenTarget(SDL_Surface* s, SDL_Renderer* r) : surface_(s), renderer_(r) {}
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};
