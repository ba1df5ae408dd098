/*
 * Backs SDL's software renderer with an ARGB8888 surface in ordinary memory, which Create
 * allocates first because the renderer is made on top of it; the object owns both, and ReadPixels
 * converts the surface to RGBA.
 */
#include "platform/render/OffscreenTarget.h"

#include "platform/render/Image.h"

std::unique_ptr<OffscreenTarget> OffscreenTarget::Create(int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        error = "an offscreen frame needs a size between 1x1 and 16384x16384 pixels";
        return nullptr;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = std::string("cannot allocate the offscreen frame: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        error = std::string("cannot create the software renderer: ") + SDL_GetError();
        SDL_FreeSurface(s);
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<OffscreenTarget>(new OffscreenTarget(s, r));
}

OffscreenTarget::~OffscreenTarget() {
    // The renderer draws into the surface, so it has to go first, while those pixels still exist.
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

bool OffscreenTarget::ReadPixels(Image& out) const {
    SDL_RenderFlush(renderer_);  // what SDL still has queued
    // The caller's image is replaced before the conversion is tried, so after a failure it holds
    // no usable picture and only the returned value tells.
    out = Image(surface_->w, surface_->h);
    SDL_LockSurface(surface_);
    const int rc =
        SDL_ConvertPixels(surface_->w, surface_->h, surface_->format->format, surface_->pixels,
                          surface_->pitch, SDL_PIXELFORMAT_RGBA32, out.pixels().data(), surface_->w * 4);
    SDL_UnlockSurface(surface_);
    // The frame is opaque: alpha from blending into an ARGB surface is not meaningful.
    for (Rgba8& p : out.pixels()) p.a = 255;
    return rc == 0;
}
