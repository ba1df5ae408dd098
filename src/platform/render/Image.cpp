/*
 * Implements the pixel operations of an in-memory image: resampling, turning, cropping, pasting,
 * mirroring and PNG output. Resampling premultiplies the source, works out weights for each axis
 * with AxisTaps, then runs ScaleAcross over the rows and ScaleDown over the columns, which also
 * returns to straight alpha. ScaleInto does this in one go with buffers kept per thread, while
 * ImageScaling calls the same helpers a few rows at a time with buffers of its own. For
 * ImageScaling, Begin comes first and Advance is repeated until it returns true.
 */
#include "platform/render/Image.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <system_error>

namespace {

// The source texels (and their weights, summing to 1) that make each texel of a resampled axis.
struct Taps {
    // Output texel i uses entries first[i] up to first[i] + count[i] of index and weight.
    std::vector<int> first, count;  // per output texel: its taps in index/weight
    std::vector<int> index;
    std::vector<float> weight;
};

// Into `t`, reusing its buffers.
void AxisTaps(int from, int to, Taps& t) {
    t.first.clear();
    t.count.clear();
    t.index.clear();
    t.weight.clear();
    // Source texels per output texel. Going from 3 to 2 gives 1.5: output 0 covers 0..1.5 and
    // takes texels 0 and 1 with weights 2/3 and 1/3, output 1 covers 1.5..3 and takes texels 1 and
    // 2 with 1/3 and 2/3.
    const double ratio = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        t.first.push_back(static_cast<int>(t.index.size()));
        if (ratio > 1) {
            // Shrinking: the average over the span of source texels this one covers.
            const double a = i * ratio, b = (i + 1) * ratio;
            double sum = 0;
            const int j0 = static_cast<int>(std::floor(a));
            // Rounding can put b a hair above `from`, and its ceiling would then name a texel past
            // the end.
            const int j1 = std::min(static_cast<int>(std::ceil(b)), from);
            for (int j = j0; j < j1; ++j) {
                const double w = std::min<double>(b, j + 1) - std::max<double>(a, j);
                if (w <= 0) continue;
                t.index.push_back(j);
                t.weight.push_back(static_cast<float>(w));
                sum += w;
            }
            // Dividing by the weights actually gathered makes them sum to 1 even after that cut or
            // a skipped sliver, so flat areas keep their brightness.
            for (std::size_t k = static_cast<std::size_t>(t.first.back()); k < t.weight.size(); ++k)
                t.weight[k] = static_cast<float>(t.weight[k] / sum);
        } else {
            // Growing: between the two nearest source texel centres.
            const double c = (i + 0.5) * ratio - 0.5;
            // At the borders j or j + 1 falls outside and is clamped, which repeats the edge
            // texel. From 2 to 4, output 0 has c = -0.25, so both taps land on texel 0, and output
            // 1 has c = 0.25, so it takes 0.75 of texel 0 and 0.25 of texel 1. At equal sizes f is
            // 0 and the axis is copied unchanged.
            const int j = static_cast<int>(std::floor(c));
            const float f = static_cast<float>(c - j);
            t.index.push_back(std::clamp(j, 0, from - 1));
            t.weight.push_back(1 - f);
            t.index.push_back(std::clamp(j + 1, 0, from - 1));
            t.weight.push_back(f);
        }
        t.count.push_back(static_cast<int>(t.index.size()) - t.first.back());
    }
}

using Texel = std::array<float, 4>;  // premultiplied r, g, b and a

// Buffers of the resampling, kept from one call to the next: a steady frame that makes a copy
// allocates nothing.
struct ResampleScratch {
    std::vector<Texel> source, rows;
    Taps across, down;
};
ResampleScratch& Scratch() {
    // One set per thread, so images can be scaled on several threads at once. The next ScaleInto
    // on the same thread overwrites the contents.
    thread_local ResampleScratch scratch;
    return scratch;
}

}  // namespace

Rgba8 Rgba8::From(Color c) {
    auto channel = [](float v) {
        // NaN and both infinities become 0, so an infinite channel turns black and not full.
        // Finite values are clamped and rounded: 0.5 gives 127.5, stored as 128.
        return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(std::isfinite(v) ? v : 0.0f) * 255.0f));
    };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

Image::Image(int width, int height, Rgba8 fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

void Image::Reset(int width, int height, Rgba8 fill) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    const std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    // Must come before assign, which would otherwise choose the new capacity itself. A used buffer
    // that has to grow to 1000 pixels gets room for 1250.
    ReserveForReuse(pixels_, n);
    pixels_.assign(n, fill);
}

Rgba8 Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Image::Set(int x, int y, Rgba8 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
}

bool Image::SavePng(const std::filesystem::path& file, std::string& error) const {
    if (empty()) {
        error = "the image is empty";
        return false;
    }
    std::error_code ec;
    // The error_code form reports failure through `ec` instead of throwing, so it can be returned
    // as text.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot create " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    // SDL_image's encoder: about half the time of stb_image_write's for a 1280x720 frame.
    static_assert(sizeof(Rgba8) == 4);
    // The surface borrows pixels_ without copying, so the image must not change or go away before
    // SDL_FreeSurface, which leaves borrowed pixels alone. The const_cast is there because SDL
    // takes a non-const pointer; the encoder only reads.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Rgba8*>(pixels_.data()), width_, height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = std::string("cannot make a surface of the image: ") + SDL_GetError();
        return false;
    }
    const bool saved = IMG_SavePNG(surface, file.c_str()) == 0;
    // Freed before the result is looked at, so success and failure both release it.
    SDL_FreeSurface(surface);
    if (!saved) {
        error = "cannot write " + file.string() + " (check that the directory is writable)";
        return false;
    }
    return true;
}

Image Image::Scaled(int width, int height) const {
    Image out;
    ScaleInto(out, width, height);
    return out;
}

namespace {

void Premultiply(const std::vector<Rgba8>& pixels, std::vector<Texel>& source) {
    ReserveForReuse(source, pixels.size());
    source.resize(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Rgba8 p = pixels[i];
        const float a = p.a / 255.0f;
        // Colour stays on a 0..255 scale while alpha runs 0..1, and ScaleDown relies on that mix.
        // A red of 200 at alpha 128 is stored as about 100.4 with alpha 0.502.
        source[i] = {p.r * a, p.g * a, p.b * a, a};
    }
}

// Source rows [y0, y1) resampled across to `width` texels into `rows`.
void ScaleAcross(const std::vector<Texel>& source, int sourceWidth, const Taps& across, int width,
                 std::vector<Texel>& rows, int y0, int y1) {
    // Each output row depends on its own source row alone, so bands can be done in separate calls.
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < width; ++x) {
            Texel sum{};
            for (int k = across.first[x]; k < across.first[x] + across.count[x]; ++k) {
                const Texel& s = source[static_cast<std::size_t>(y) * sourceWidth + across.index[k]];
                for (int c = 0; c < 4; ++c) sum[c] += s[c] * across.weight[k];
            }
            rows[static_cast<std::size_t>(y) * width + x] = sum;
        }
}

// Rows [y0, y1) of the result resampled down from `rows`, back to straight alpha.
void ScaleDown(const std::vector<Texel>& rows, const Taps& down, int width, std::vector<Rgba8>& out, int y0,
               int y1) {
    // A result row may draw on several entries of `rows`, so ScaleAcross must have filled all of
    // them first.
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < width; ++x) {
            Texel sum{};
            for (int k = down.first[y]; k < down.first[y] + down.count[y]; ++k) {
                const Texel& s = rows[static_cast<std::size_t>(down.index[k]) * width + x];
                for (int c = 0; c < 4; ++c) sum[c] += s[c] * down.weight[k];
            }
            const float a = std::clamp(sum[3], 0.0f, 1.0f);
            auto channel = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
            };
            // Dividing by alpha undoes the premultiplying. Opaque red averaged equally with a
            // clear texel sums to 127.5 and alpha 0.5, which comes back as red 255 with alpha 128,
            // not a darkened red. Zero alpha is kept apart to avoid dividing by zero.
            out[static_cast<std::size_t>(y) * width + x] =
                a > 0 ? Rgba8{channel(sum[0] / a), channel(sum[1] / a), channel(sum[2] / a), channel(a * 255)}
                      : Rgba8{};
        }
}

}  // namespace

void Image::ScaleInto(Image& out, int width, int height) const {
    if (width <= 0 || height <= 0 || empty()) {
        out.Reset(0, 0);
        return;
    }
    ResampleScratch& scratch = Scratch();
    Premultiply(pixels_, scratch.source);
    // Rows first (to the new width), then columns (to the new height).
    AxisTaps(width_, width, scratch.across);
    AxisTaps(height_, height, scratch.down);
    ReserveForReuse(scratch.rows, static_cast<std::size_t>(width) * height_);
    // The intermediate image has the new width but still the old height.
    scratch.rows.resize(static_cast<std::size_t>(width) * height_);
    ScaleAcross(scratch.source, width_, scratch.across, width, scratch.rows, 0, height_);
    // This image has been fully read by now, so `out` may be this same image.
    out.Reset(width, height);
    ScaleDown(scratch.rows, scratch.down, width, out.pixels_, 0, height);
}

// Held per object and not in the thread's scratch, because a half-done resampling must survive any
// ScaleInto that runs between two calls of Advance.
struct ImageScaling::Buffers {
    std::vector<Texel> source, rows;
    Taps across, down;
};

ImageScaling::ImageScaling() : buffers_(std::make_unique<Buffers>()) {}
// Defined here because unique_ptr can only delete Buffers where the type is complete.
ImageScaling::~ImageScaling() = default;

// Drops whatever was in progress and starts again. The source is copied into premultiplied form
// here, so this call's cost grows with the source size and is not spread over frames.
void ImageScaling::Begin(const Image& from, int width, int height) {
    result_.Reset(0, 0);
    sourceWidth_ = from.width();
    sourceHeight_ = from.height();
    width_ = width;
    height_ = height;
    across_ = down_ = 0;
    // With an empty source or a size that is not positive there is nothing to do: result() stays
    // empty and Advance never returns true, so a waiting caller has to check busy() as well.
    busy_ = width > 0 && height > 0 && !from.empty();
    if (!busy_) return;
    Buffers& b = *buffers_;
    Premultiply(from.pixels(), b.source);
    AxisTaps(sourceWidth_, width, b.across);
    AxisTaps(sourceHeight_, height, b.down);
    ReserveForReuse(b.rows, static_cast<std::size_t>(width) * sourceHeight_);
    b.rows.resize(static_cast<std::size_t>(width) * sourceHeight_);
    result_.Reset(width, height);
}

// Returns true just once, on the call that completes the last row; false means either more work or
// none at all.
bool ImageScaling::Advance(std::size_t pixels) {
    if (!busy_) return false;
    Buffers& b = *buffers_;
    // The budget becomes whole rows of the new width: 10000 pixels at width 300 is 33 rows. The
    // lower limit of 1 means even a tiny budget makes progress, and the upper one keeps the value
    // within int.
    const int rows =
        static_cast<int>(std::clamp<std::size_t>(pixels / static_cast<std::size_t>(width_), 1, 1 << 20));
    // The down pass waits until every source row is done, and a call never does both passes. At 33
    // rows a call, a source 100 high and a result 50 high take four calls across and two down.
    if (across_ < sourceHeight_) {
        const int end = std::min(sourceHeight_, across_ + rows);
        ScaleAcross(b.source, sourceWidth_, b.across, width_, b.rows, across_, end);
        across_ = end;
        return false;
    }
    const int end = std::min(height_, down_ + rows);
    ScaleDown(b.rows, b.down, width_, result_.pixels(), down_, end);
    down_ = end;
    if (down_ < height_) return false;
    busy_ = false;
    return true;
}

void Image::Mirror(bool horizontal, bool vertical) {
    if (horizontal)
        for (int y = 0; y < height_; ++y) {
            auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
            std::reverse(row, row + width_);
        }
    // Rows are swapped in pairs from the outside in, and an odd middle row stays put: with 5 rows,
    // 0 swaps with 4 and 1 with 3.
    if (vertical)
        for (int y = 0; y < height_ / 2; ++y)
            std::swap_ranges(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_,
                             pixels_.begin() + static_cast<std::ptrdiff_t>(y + 1) * width_,
                             pixels_.begin() + static_cast<std::ptrdiff_t>(height_ - 1 - y) * width_);
}

Image Image::Cropped(int x, int y, int width, int height) const {
    Image out;
    CropInto(out, x, y, width, height);
    return out;
}

void Image::CropInto(Image& out, int x, int y, int width, int height) const {
    // Both corners are clamped separately, so the result can be smaller than asked for: x = -3
    // with width 5 keeps columns 0 and 1. A rectangle wholly outside gives an empty image.
    const int x0 = std::clamp(x, 0, width_), y0 = std::clamp(y, 0, height_);
    const int x1 = std::clamp(x + std::max(width, 0), 0, width_),
              y1 = std::clamp(y + std::max(height, 0), 0, height_);
    // `out` must be a different image, since Reset overwrites its pixels before the rows are
    // copied.
    out.Reset(x1 - x0, y1 - y0);
    for (int row = y0; row < y1; ++row)
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(row) * width_ + x0, x1 - x0,
                    out.pixels_.begin() + static_cast<std::ptrdiff_t>(row - y0) * out.width_);
}

void Image::Paste(const Image& image, int x, int y) {
    for (int row = 0; row < image.height_; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= height_) continue;
        // The span of the pasted image's columns that lands inside this one. Pasting 5 columns at
        // x = -2 into a width of 10 gives 2..5, and the copy starts at x + from = 0.
        const int from = std::max(0, -x), to = std::min(image.width_, width_ - x);
        if (to <= from) continue;
        std::copy(image.pixels_.begin() + static_cast<std::ptrdiff_t>(row) * image.width_ + from,
                  image.pixels_.begin() + static_cast<std::ptrdiff_t>(row) * image.width_ + to,
                  pixels_.begin() + static_cast<std::ptrdiff_t>(ty) * width_ + x + from);
    }
}

Image Image::Turned(float radians, Vec2 pivot, int& offsetX, int& offsetY) const {
    Image out;
    TurnInto(out, radians, pivot, offsetX, offsetY);
    return out;
}

void Image::TurnInto(Image& out, float radians, Vec2 pivot, int& offsetX, int& offsetY) const {
    // Set first, so that an early return leaves an empty image. As `out` is cleared before this
    // image is read, it must be a different one.
    offsetX = offsetY = 0;
    out.Reset(0, 0);
    if (empty()) return;
    const float c = std::cos(radians), s = std::sin(radians);
    // The corners about the pivot, turned: the new image's extent.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2 corner : {Vec2{0, 0}, Vec2{static_cast<float>(width_), 0}, Vec2{0, static_cast<float>(height_)},
                        Vec2{static_cast<float>(width_), static_cast<float>(height_)}}) {
        const Vec2 d = corner - pivot;
        const Vec2 r{c * d.x - s * d.y, s * d.x + c * d.y};
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y), x1 = std::max(x1, r.x), y1 = std::max(y1, r.y);
    }
    // A hair of slack, so that a quarter turn's rounding (cos 90° is not quite 0) adds no column.
    constexpr float kSlack = 1e-3f;
    // A 4x2 image turned a quarter about its centre (2, 1) spans -1..1 by -2..2, so the result is
    // 2x4 with offsets -1 and -2.
    offsetX = static_cast<int>(std::floor(x0 + kSlack));
    offsetY = static_cast<int>(std::floor(y0 + kSlack));
    const int w = static_cast<int>(std::ceil(x1 - kSlack)) - offsetX;
    const int h = static_cast<int>(std::ceil(y1 - kSlack)) - offsetY;
    // Larger results are refused: `out` stays empty although the offsets have been set.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return;
    auto texel = [this](int x, int y) -> Texel {
        // Outside the source counts as transparent, so the turned edges fade out smoothly.
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
        const Rgba8 p = pixels_[static_cast<std::size_t>(y) * width_ + x];
        const float a = p.a / 255.0f;
        return {p.r * a, p.g * a, p.b * a, a};
    };
    out.Reset(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // This pixel's centre, turned back into the source.
            const Vec2 d{offsetX + x + 0.5f, offsetY + y + 0.5f};
            // Walking the result and looking back into the source leaves no holes. The inverse of
            // a rotation just swaps the signs on s, and the final 0.5 turns a position into a
            // texel index: unturned about (0, 0), pixel 3 has its centre at 3.5 and reads exactly
            // texel 3.
            const float sx = c * d.x + s * d.y + pivot.x - 0.5f, sy = -s * d.x + c * d.y + pivot.y - 0.5f;
            const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
            const float fx = sx - ix, fy = sy - iy;
            const Texel t00 = texel(ix, iy), t10 = texel(ix + 1, iy), t01 = texel(ix, iy + 1),
                        t11 = texel(ix + 1, iy + 1);
            Texel sum;
            for (int k = 0; k < 4; ++k)
                sum[k] =
                    (t00[k] * (1 - fx) + t10[k] * fx) * (1 - fy) + (t01[k] * (1 - fx) + t11[k] * fx) * fy;
            const float a = std::clamp(sum[3], 0.0f, 1.0f);
            // The pixel is already transparent from Reset, and going on would divide by zero.
            if (a <= 0) continue;
            auto channel = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
            };
            out.pixels_[static_cast<std::size_t>(y) * w + x] =
                Rgba8{channel(sum[0] / a), channel(sum[1] / a), channel(sum[2] / a), channel(a * 255)};
        }
}
