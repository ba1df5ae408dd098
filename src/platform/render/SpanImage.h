#pragma once
// A picture kept for drawing straight into a software frame's pixels (32-bit ARGB). Its rows are
// cut once, when it is made, into runs that show something, each opaque or not; a copy then skips
// what shows nothing, copies the opaque runs, and blends only what is left (a backdrop's edge, a
// panel's rim, a limb's outline).
//
// Drawn, it gives the pixels SDL's software renderer gives for the same picture as a texture
// copied with blending (SDL 2's arithmetic for an untinted copy and for a tinted one, and its
// nearest-texel sampling for a stretched copy), so frames look the same whichever draws them; the
// tests hold the two against each other. It costs a fraction: no per-copy set-up, no blending of
// opaque or empty pixels.
#include "platform/render/Image.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

class SpanImage {
public:
    // This picture made from `image`, keeping its buffer's capacity (one buffer holds it all, so
    // a kept picture large enough serves a new one without allocating).
    // `words` is Words(image) when the caller has it.
    void Assign(const Image& image, std::size_t words = 0);
    void Clear();
    std::size_t capacity() const { return data_.capacity(); }
    void Reserve(std::size_t words) { data_.reserve(words); }
    // The words of buffer a picture of `image` takes; about what one of this size takes.
    static std::size_t Words(const Image& image);
    static std::size_t Words(int width, int height) {
        return static_cast<std::size_t>(width) * height + 5 * static_cast<std::size_t>(height) + 1;
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    bool opaque() const { return opaque_; }
    // The pixels as 32-bit ARGB, rows from the top (what SDL_CreateTexture takes).
    const std::uint32_t* pixels() const { return data_.data(); }

    // Draws the `from` part of the picture over `to` in `frame` (32-bit ARGB), stretched to the
    // nearest texel when the sizes differ, tinted by `tint` (colour and alpha, 255 is none), only
    // inside `clip` (frame pixels). Parts outside the picture or the frame are left out. False,
    // drawing nothing, for a stretched copy that the clip or the frame's edge cuts, or that is not
    // of a part within the picture: SDL then samples texels of its own choosing, and the caller
    // leaves such a copy to SDL.
    bool Draw(SDL_Surface& frame, const SDL_Rect& clip, const SDL_Rect& from, const SDL_Rect& to,
              SDL_Color tint) const;

    // Whether SDL's software renderer here draws copies as Draw does: its arithmetic and sampling
    // are those of the SDL this was written against, and another SDL may round otherwise. Found
    // once, by drawing a probe picture both ways (untinted, tinted, stretched, clipped).
    static bool MatchesSdl();
    // Whether a frame's pixels are in the format Draw writes.
    static bool Drawable(const SDL_Surface* frame) {
        return frame && frame->format && frame->format->format == SDL_PIXELFORMAT_ARGB8888 &&
               !SDL_MUSTLOCK(frame);
    }

private:
    // The pixels (width x height), then where each row's spans start (height + 1 entries, row y's
    // are [start[y], start[y + 1])), then the spans: two words each, the first column with kOpaque
    // when every pixel is, and one past the last column.
    std::vector<std::uint32_t> data_;
    static constexpr std::uint32_t kOpaque = 1u << 31;
    int width_ = 0, height_ = 0;
    bool opaque_ = false;

    const std::uint32_t* rowStarts() const {
        return data_.data() + static_cast<std::size_t>(width_) * height_;
    }
    const std::uint32_t* spans() const { return rowStarts() + height_ + 1; }
    void DrawRow(std::uint32_t* to, int y, int x0, int x1, int shift, SDL_Color tint) const;
};
