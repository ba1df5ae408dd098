/*
 * Reads the frame back through SDL into a new image of w * 4 bytes a row; an empty target leaves
 * `out` untouched.
 */
#include "platform/render/RenderTarget.h"

#include "platform/render/Image.h"

bool RenderTarget::ReadPixels(Image& out) const {
    const int w = width(), h = height();
    if (w <= 0 || h <= 0) return false;
    out = Image(w, h);
    return SDL_RenderReadPixels(renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, out.pixels().data(), w * 4) == 0;
}
