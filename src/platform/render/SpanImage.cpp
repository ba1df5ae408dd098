#include "platform/render/SpanImage.h"

#include <algorithm>
#include <cstring>

namespace {

// SDL 2's blend of an untinted texel over a frame pixel: each channel weighted by the texel's
// alpha and its complement, each product shifted down on its own; the frame's alpha the same way
// with the texel's alpha channel taken as full. Two channels a multiply (red with blue, alpha with
// green: a product shifted down stays in its own byte) and no branches, which keeps its loops fast.
inline std::uint32_t BlendPlain(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24, na = 255 - a;
    const std::uint32_t srb = s & 0x00FF00FFu, sag = ((s >> 8) & 0xFFu) | 0x00FF0000u;
    const std::uint32_t drb = d & 0x00FF00FFu, dag = (d >> 8) & 0x00FF00FFu;
    const std::uint32_t rb = (((srb * a) >> 8) & 0x00FF00FFu) + (((drb * na) >> 8) & 0x00FF00FFu);
    const std::uint32_t ag = (((sag * a) >> 8) & 0x00FF00FFu) + (((dag * na) >> 8) & 0x00FF00FFu);
    const std::uint32_t blended = rb | ag << 8;
    return a == 255 ? s : a == 0 ? d : blended;
}

// SDL 2's blend of a tinted texel: the tint multiplied in, the colour premultiplied by the alpha,
// then the frame's pixel added in by the alpha's complement, each step divided by 255.
inline std::uint32_t BlendTinted(std::uint32_t s, std::uint32_t d, SDL_Color tint) {
    const std::uint32_t a = (s >> 24) * tint.a / 255;
    if (a == 0) return d;
    std::uint32_t r = ((s >> 16) & 255) * tint.r / 255, g = ((s >> 8) & 255) * tint.g / 255,
                  b = (s & 255) * tint.b / 255;
    if (a < 255) r = r * a / 255, g = g * a / 255, b = b * a / 255;
    const std::uint32_t na = 255 - a;
    return (a + na * (d >> 24) / 255) << 24 | (r + na * ((d >> 16) & 255) / 255) << 16 |
           (g + na * ((d >> 8) & 255) / 255) << 8 | (b + na * (d & 255) / 255);
}

// BlendTinted's arithmetic for an untinted texel, two channels a multiply as in BlendPlain: with
// no tint its products are the texel's own channels, and a division by 255 of a product of two
// bytes is exactly (x + 1 + (x >> 8)) >> 8, done for both halves of a word at once (neither half
// carries into the other). The same bits as BlendTinted, alpha 0 and 255 included, and no branches.
inline std::uint32_t BlendUntinted(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24, na = 255 - a;
    auto div255 = [](std::uint32_t x) {
        return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    };
    // Green with the alpha channel taken as 255, so that its half comes out as the texel's alpha.
    const std::uint32_t srb = s & 0x00FF00FFu, sag = ((s >> 8) & 0xFFu) | 0x00FF0000u;
    const std::uint32_t drb = d & 0x00FF00FFu, dag = (d >> 8) & 0x00FF00FFu;
    const std::uint32_t rb = div255(srb * a) + div255(drb * na);
    const std::uint32_t ag = div255(sag * a) + div255(dag * na);
    return rb | ag << 8;
}

// Texels of a row sampled SDL's way for a stretched copy, from 16.16 position `pos` on by `inc` a
// pixel, into `out`. Where the step is close to one texel a pixel, runs of pixels take texels side
// by side and are copied as runs.
void Sample(std::uint32_t* out, const std::uint32_t* row, std::int64_t pos, std::int64_t inc, int n) {
    const std::int64_t d = inc - 65536;
    if (d < -4096 || d > 4096) {
        for (int i = 0; i < n; ++i, pos += inc) out[i] = row[pos >> 16];
        return;
    }
    while (n > 0) {
        // Pixels j of the run take texel (pos >> 16) + j while the fraction of pos + j * inc stays
        // within its texel: 0 <= f + j * d < 65536.
        const std::int64_t f = pos & 0xFFFF;
        const std::int64_t run = d == 0 ? n : d > 0 ? (65536 - f + d - 1) / d : f / -d + 1;
        const int k = static_cast<int>(std::min<std::int64_t>(run, n));
        std::memcpy(out, row + (pos >> 16), static_cast<std::size_t>(k) * 4);
        out += k;
        pos += k * inc;
        n -= k;
    }
}

// An opaque texel tinted by an opaque tint: SDL 2 multiplies each channel and divides by 255.
inline std::uint32_t Tint(std::uint32_t s, SDL_Color tint) {
    return 0xFF000000u | (((s >> 16) & 255) * tint.r / 255) << 16 | (((s >> 8) & 255) * tint.g / 255) << 8 |
           (s & 255) * tint.b / 255;
}

bool Untinted(SDL_Color c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

}  // namespace

void SpanImage::Clear() {
    width_ = height_ = 0;
    opaque_ = false;
    data_.clear();
}

namespace {

// The runs of a row that show something, each as (x0, x1, opaque): a run of opaque pixels, or of
// pixels neither opaque nor clear; a short opaque run joins the blended ones beside it (copying a
// few pixels costs more than blending them).
template <typename Emit>
void Runs(const Rgba8* row, int width, Emit&& emit) {
    constexpr int kMinOpaqueRun = 8;
    int openX0 = -1, openX1 = -1;  // a blended run still growing
    for (int x = 0; x < width;) {
        const std::uint8_t a = row[x].a;
        int e = x + 1;
        if (a == 0) {
            while (e < width && row[e].a == 0) ++e;
            x = e;
            continue;
        }
        const bool full = a == 255;
        while (e < width && row[e].a != 0 && (row[e].a == 255) == full) ++e;
        if (full && e - x >= kMinOpaqueRun) {
            if (openX0 >= 0) emit(openX0, openX1, false);
            openX0 = -1;
            emit(x, e, true);
        } else if (openX0 >= 0 && openX1 == x) {
            openX1 = e;
        } else {
            if (openX0 >= 0) emit(openX0, openX1, false);
            openX0 = x, openX1 = e;
        }
        x = e;
    }
    if (openX0 >= 0) emit(openX0, openX1, false);
}

}  // namespace

std::size_t SpanImage::Words(const Image& image) {
    if (image.empty()) return 0;
    const int w = image.width(), h = image.height();
    std::size_t spans = 0;
    for (int y = 0; y < h; ++y)
        Runs(image.pixels().data() + static_cast<std::size_t>(y) * w, w, [&](int, int, bool) { ++spans; });
    return static_cast<std::size_t>(w) * h + static_cast<std::size_t>(h) + 1 + 2 * spans;
}

void SpanImage::Assign(const Image& image, std::size_t words) {
    Clear();
    if (image.empty()) return;
    const int w = image.width(), h = image.height();
    const Rgba8* from = image.pixels().data();
    const std::size_t n = static_cast<std::size_t>(w) * h;
    if (!words) words = Words(image);
    // Pictures are kept for reuse (a copy dropped hands its buffer to the next): one that must
    // grow takes a quarter more, so that the next a little larger (a zoom going on) fits.
    if (data_.capacity() < words) data_.reserve(words + words / 4);
    data_.resize(words);
    width_ = w;
    height_ = h;
    opaque_ = true;
    std::uint32_t* pixels = data_.data();
    for (std::size_t i = 0; i < n; ++i) {
        const Rgba8 p = from[i];
        pixels[i] = std::uint32_t{p.a} << 24 | std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b;
        opaque_ = opaque_ && p.a == 255;
    }
    std::uint32_t* starts = pixels + n;
    std::uint32_t* spans = starts + h + 1;
    std::uint32_t count = 0;
    for (int y = 0; y < h; ++y) {
        starts[y] = count;
        Runs(from + static_cast<std::size_t>(y) * w, w, [&](int x0, int x1, bool opaque) {
            spans[2 * count] = static_cast<std::uint32_t>(x0) | (opaque ? kOpaque : 0);
            spans[2 * count + 1] = static_cast<std::uint32_t>(x1);
            ++count;
        });
    }
    starts[h] = count;
}

void SpanImage::DrawRow(std::uint32_t* to, int y, int x0, int x1, int shift, SDL_Color tint) const {
    const std::uint32_t* row = pixels() + static_cast<std::size_t>(y) * width_;
    const bool plain = Untinted(tint);
    const std::uint32_t* s = spans();
    for (std::uint32_t i = rowStarts()[y], last = rowStarts()[y + 1]; i < last; ++i) {
        const bool opaque = (s[2 * i] & kOpaque) != 0;
        const int sx0 = static_cast<int>(s[2 * i] & ~kOpaque), sx1 = static_cast<int>(s[2 * i + 1]);
        if (sx1 <= x0) continue;
        if (sx0 >= x1) break;
        const int a = std::max(sx0, x0), b = std::min(sx1, x1);
        std::uint32_t* out = to + a + shift;
        const std::uint32_t* in = row + a;
        const int n = b - a;
        if (opaque && plain) {
            std::memcpy(out, in, static_cast<std::size_t>(n) * 4);
        } else if (opaque && tint.a == 255) {
            for (int k = 0; k < n; ++k) out[k] = Tint(in[k], tint);
        } else if (plain) {
            for (int k = 0; k < n; ++k) out[k] = BlendPlain(in[k], out[k]);
        } else {
            for (int k = 0; k < n; ++k) out[k] = BlendTinted(in[k], out[k], tint);
        }
    }
}

bool SpanImage::Draw(SDL_Surface& frame, const SDL_Rect& clip, const SDL_Rect& fromRect, const SDL_Rect& to,
                     SDL_Color tint) const {
    if (empty() || tint.a == 0 || to.w <= 0 || to.h <= 0 || !Drawable(&frame)) return true;
    // The picture's part, kept inside it.
    const int fx0 = std::max(fromRect.x, 0), fy0 = std::max(fromRect.y, 0);
    const int fx1 = std::min(fromRect.x + fromRect.w, width_),
              fy1 = std::min(fromRect.y + fromRect.h, height_);
    if (fx1 <= fx0 || fy1 <= fy0) return true;
    // What may be written: the clip inside the frame.
    const int cx0 = std::max(clip.x, 0), cy0 = std::max(clip.y, 0);
    const int cx1 = std::min(clip.x + clip.w, frame.w), cy1 = std::min(clip.y + clip.h, frame.h);
    if (cx1 <= cx0 || cy1 <= cy0) return true;
    auto frameRow = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(frame.pixels) +
                                                static_cast<std::ptrdiff_t>(y) * frame.pitch);
    };
    if (fromRect.w == to.w && fromRect.h == to.h) {
        const int dx = to.x - fromRect.x, dy = to.y - fromRect.y;
        const int x0 = std::max(fx0, cx0 - dx), x1 = std::min(fx1, cx1 - dx);
        const int y0 = std::max(fy0, cy0 - dy), y1 = std::min(fy1, cy1 - dy);
        if (x1 <= x0) return true;
        for (int y = y0; y < y1; ++y) DrawRow(frameRow(y + dy), y, x0, x1, dx, tint);
        return true;
    }
    // Stretched: SDL 2 samples the texel at the middle of each step of 16.16 fixed point across
    // the part, and blends every texel by its general arithmetic (the tinted one), tinted or not.
    // A clip (or the frame's edge) that cuts the copy moves SDL's samples: left to SDL.
    if (fromRect.x < 0 || fromRect.y < 0 || fx1 != fromRect.x + fromRect.w ||
        fy1 != fromRect.y + fromRect.h || to.x < cx0 || to.y < cy0 || to.x + to.w > cx1 || to.y + to.h > cy1)
        return false;
    const std::int64_t incX = (std::int64_t{fromRect.w} << 16) / to.w;
    const std::int64_t incY = (std::int64_t{fromRect.h} << 16) / to.h;
    const int x0 = std::max(to.x, cx0) - to.x, x1 = std::min(to.x + to.w, cx1) - to.x;
    const int y0 = std::max(to.y, cy0), y1 = std::min(to.y + to.h, cy1);
    const bool plain = Untinted(tint);
    // The first pixel i of the row (from to.x) whose texel lies at or past column `column`.
    auto firstAt = [&](int column) {
        const std::int64_t at = (std::int64_t{column - fromRect.x} << 16) - (incX >> 1);
        return at <= 0 ? 0 : static_cast<int>((at + incX - 1) / incX);
    };
    const std::uint32_t* s = spans();
    for (int y = y0; y < y1; ++y) {
        const int sy = fromRect.y + static_cast<int>(((incY >> 1) + (y - to.y) * incY) >> 16);
        const std::uint32_t* row = pixels() + static_cast<std::size_t>(sy) * width_;
        std::uint32_t* out = frameRow(y) + to.x;
        // Span by span: the pixels whose texels show nothing are skipped, an opaque span's copied.
        for (std::uint32_t k = rowStarts()[sy], last = rowStarts()[sy + 1]; k < last; ++k) {
            const bool opaque = (s[2 * k] & kOpaque) != 0;
            const int i0 = std::max(firstAt(static_cast<int>(s[2 * k] & ~kOpaque)), x0);
            const int i1 = std::min(firstAt(static_cast<int>(s[2 * k + 1])), x1);
            std::int64_t pos = (incX >> 1) + i0 * incX;
            if (opaque && plain) {
                if (i1 > i0) Sample(out + i0, row + fromRect.x, pos, incX, i1 - i0);
            } else if (plain) {
                // Sampled a piece at a time into a buffer, then blended.
                std::uint32_t texels[256];
                for (int i = i0; i < i1;) {
                    const int n = std::min(i1 - i, 256);
                    Sample(texels, row + fromRect.x, pos, incX, n);
                    for (int j = 0; j < n; ++j) out[i + j] = BlendUntinted(texels[j], out[i + j]);
                    i += n;
                    pos += n * incX;
                }
            } else {
                for (int i = i0; i < i1; ++i, pos += incX)
                    out[i] = BlendTinted(row[fromRect.x + (pos >> 16)], out[i], tint);
            }
        }
    }
    return true;
}

bool SpanImage::MatchesSdl() {
    static const bool matches = [] {
        constexpr int kW = 40, kH = 24;
        SDL_Surface* frames[2] = {SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888),
                                  SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888)};
        SDL_Renderer* renderer = frames[0] ? SDL_CreateSoftwareRenderer(frames[0]) : nullptr;
        Image probe(16, 8);
        for (int y = 0; y < probe.height(); ++y)
            for (int x = 0; x < probe.width(); ++x) {
                const int i = y * probe.width() + x;
                probe.Set(x, y,
                          {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 101),
                           static_cast<std::uint8_t>(255 - i * 13),
                           static_cast<std::uint8_t>(x < 2    ? 0
                                                     : x > 13 ? 255
                                                              : i * 29)});
            }
        SpanImage span;
        span.Assign(probe);
        bool same = renderer && frames[1];
        SDL_Texture* texture = nullptr;
        if (same) {
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 16, 8);
            same = texture && SDL_UpdateTexture(texture, nullptr, span.pixels(), 16 * 4) == 0;
        }
        struct Copy {
            SDL_Rect to;
            SDL_Color tint;
            bool clipped;
        };
        const SDL_Rect clip{3, 2, 30, 17};
        const Copy copies[] = {{{1, 1, 16, 8}, {255, 255, 255, 255}, false},
                               {{20, 3, 16, 8}, {200, 120, 40, 170}, false},
                               {{2, 10, 23, 11}, {255, 255, 255, 255}, false},
                               {{26, 12, 13, 7}, {90, 255, 180, 255}, false},
                               {{-2, 5, 16, 8}, {255, 255, 255, 255}, true}};
        for (const Copy& c : copies) {
            if (!same) break;
            for (SDL_Surface* f : frames) {
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(f->pixels) +
                                                         y * f->pitch)[x] =
                            0x80000000u | static_cast<std::uint32_t>(x * 6) << 16 |
                            static_cast<std::uint32_t>(y * 10) << 8 | static_cast<std::uint32_t>((x + y) * 5);
            }
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
            SDL_SetTextureColorMod(texture, c.tint.r, c.tint.g, c.tint.b);
            SDL_SetTextureAlphaMod(texture, c.tint.a);
            SDL_RenderSetClipRect(renderer, c.clipped ? &clip : nullptr);
            const SDL_Rect from{0, 0, 16, 8};
            SDL_RenderCopy(renderer, texture, &from, &c.to);
            SDL_RenderFlush(renderer);
            span.Draw(*frames[1], c.clipped ? clip : SDL_Rect{0, 0, kW, kH}, from, c.to, c.tint);
            for (int y = 0; y < kH && same; ++y)
                same = std::memcmp(static_cast<std::uint8_t*>(frames[0]->pixels) + y * frames[0]->pitch,
                                   static_cast<std::uint8_t*>(frames[1]->pixels) + y * frames[1]->pitch,
                                   kW * 4) == 0;
        }
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        for (SDL_Surface* f : frames) SDL_FreeSurface(f);
        return same;
    }();
    return matches;
}
