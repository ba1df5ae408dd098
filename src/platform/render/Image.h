#pragma once
// An RGBA image in memory, 8 bits a channel, straight (not premultiplied) alpha, rows from the top.
// Sprites are painted into one, screenshots are read into one, PNG files are written from one.
#include "platform/Math.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
    static Rgba8 From(Color c);
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

// Makes room for `n` items in a buffer kept for reuse. One already in use that must grow takes a
// quarter more, so that sizes creeping up (a camera zooming on) do not take a new buffer each time.
template <typename T>
void ReserveForReuse(std::vector<T>& buffer, std::size_t n) {
    if (buffer.capacity() < n && buffer.capacity() > 0) buffer.reserve(n + n / 4);
}

class Image {
public:
    Image() = default;
    Image(int width, int height, Rgba8 fill = {});

    // This image made width x height pixels of `fill`, keeping its buffer's capacity (see
    // ReserveForReuse).
    void Reset(int width, int height, Rgba8 fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    // Row 0 is the top row. Out-of-range reads give a transparent pixel; writes are ignored.
    Rgba8 At(int x, int y) const;
    void Set(int x, int y, Rgba8 c);
    // Screen convention of the engine: y counted from the bottom row.
    Rgba8 AtFromBottom(int x, int y) const { return At(x, height_ - 1 - y); }

    std::vector<Rgba8>& pixels() { return pixels_; }
    const std::vector<Rgba8>& pixels() const { return pixels_; }

    // This image resampled to width x height (area-averaged when it shrinks, bilinear when it grows,
    // in premultiplied alpha so transparent texels do not darken the edges); empty when either size
    // is not positive.
    Image Scaled(int width, int height) const;
    // The same into `out`, reusing its buffer (and buffers of the resampling kept between calls).
    void ScaleInto(Image& out, int width, int height) const;
    // This image turned by `radians` about `pivot` (pixels from the top-left corner; pixel y runs
    // down, so a positive angle turns clockwise), sampled bilinearly in premultiplied alpha into an
    // image just large enough; `offsetX`, `offsetY` say where its top-left corner lands from the
    // pivot.
    Image Turned(float radians, Vec2 pivot, int& offsetX, int& offsetY) const;
    void TurnInto(Image& out, float radians, Vec2 pivot, int& offsetX, int& offsetY) const;
    // The part of this image at (x, y) of width x height (clipped to the image).
    Image Cropped(int x, int y, int width, int height) const;
    void CropInto(Image& out, int x, int y, int width, int height) const;
    // Writes `image` over this one with its top-left pixel at (x, y) (clipped; no blending).
    void Paste(const Image& image, int x, int y);
    // Turns the image over left to right and/or top to bottom, in place.
    void Mirror(bool horizontal, bool vertical);

    // PNG through SDL_image. On failure returns false and says why in `error`.
    bool SavePng(const std::filesystem::path& file, std::string& error) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<Rgba8> pixels_;
};

// Image::ScaleInto done a part at a time, so that a large resampling can be spread over frames:
// the same pixels. Its buffers are kept from one resampling to the next.
class ImageScaling {
public:
    ImageScaling();
    ~ImageScaling();
    ImageScaling(const ImageScaling&) = delete;
    ImageScaling& operator=(const ImageScaling&) = delete;

    // Starts resampling `from` (read now; it need not outlive this) to width x height.
    void Begin(const Image& from, int width, int height);
    // Does about `pixels` pixels' worth of the work: true when that finished it (result()).
    bool Advance(std::size_t pixels);
    bool busy() const { return busy_; }
    void Cancel() { busy_ = false; }
    Image& result() { return result_; }

private:
    struct Buffers;
    std::unique_ptr<Buffers> buffers_;
    Image result_;
    int sourceWidth_ = 0, sourceHeight_ = 0, width_ = 0, height_ = 0;
    int across_ = 0, down_ = 0;  // source rows resampled across, result rows resampled down
    bool busy_ = false;
};
