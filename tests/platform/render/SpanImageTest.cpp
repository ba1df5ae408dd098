// A picture drawn straight into a software frame gives the very pixels SDL's software renderer
// gives when it copies the same picture as a texture: over a busy frame, for pictures clear,
// opaque, translucent and mixed, tinted or not, at its size or stretched, in part, clipped, and
// crossing the frame's edge; a stretched copy that a clip cuts is left to SDL.
#include "platform/render/SpanImage.h"
#include "platform/render/TextureCache.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

namespace {

constexpr int kFrameW = 64, kFrameH = 48;

// A frame's pixels before the copy: colours and alpha all over the place (a frame already blended
// into keeps an alpha of its own).
void FillBusy(SDL_Surface* s) {
    std::uint32_t state = 12345;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = state | (x % 3 == 0 ? 0xFF000000u : 0);
        }
    }
}

struct Pattern {
    const char* name;
    std::function<Rgba8(int x, int y)> pixel;
};

Rgba8 Noise(int x, int y, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(salt) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return {static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8),
            static_cast<std::uint8_t>(h >> 16), static_cast<std::uint8_t>(h >> 24)};
}

const Pattern kPatterns[] = {
    {"clear",
     [](int, int) {
         return Rgba8{10, 20, 30, 0};
     }},
    {"opaque",
     [](int x, int y) {
         return Rgba8{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 5), 99, 255};
     }},
    {"every alpha",
     [](int x, int y) {
         return Rgba8{200, static_cast<std::uint8_t>(y * 9), 40,
                      static_cast<std::uint8_t>((x * 11 + y * 3) & 255)};
     }},
    // A silhouette: clear above a wavy edge, a blended fringe, opaque below, with short opaque
    // runs and holes in the fringe.
    {"silhouette",
     [](int x, int y) {
         const int edge = 12 + (x * 5 % 13);
         const Rgba8 n = Noise(x, y, 1);
         if (y < edge) return Rgba8{n.r, n.g, n.b, 0};
         if (y < edge + 3) return Rgba8{n.r, n.g, n.b, static_cast<std::uint8_t>(x % 9 == 0 ? 255 : n.a)};
         return Rgba8{n.r, n.g, n.b, 255};
     }},
    {"noise",
     [](int x, int y) {
         Rgba8 n = Noise(x, y, 2);
         if (n.a < 60) n.a = 0;
         if (n.a > 200) n.a = 255;
         return n;
     }},
};

struct Case {
    const char* name;
    SDL_Rect from, to;
    const SDL_Rect* clip = nullptr;  // the renderer's clip rectangle, if any
    bool drawn = true;               // false: left to SDL, nothing drawn
};
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

const SDL_Rect kClip{9, 7, 30, 21};
// The pictures are 40 x 30.
const Case kCases[] = {
    {"whole at its size", {0, 0, 40, 30}, {5, 6, 40, 30}},
    {"a part of it", {7, 3, 20, 19}, {30, 2, 20, 19}},
    {"across the frame's edges", {0, 0, 40, 30}, {-11, 30, 40, 30}},
    {"past the far edges", {0, 0, 40, 30}, {40, -8, 40, 30}},
    {"clipped", {0, 0, 40, 30}, {3, 2, 40, 30}, &kClip},
    {"a pixel larger", {0, 0, 40, 30}, {4, 4, 41, 31}},
    {"a pixel smaller", {0, 0, 40, 30}, {4, 4, 39, 29}},
    // Close to its size: runs of texels side by side, broken where a texel repeats or is skipped.
    {"a few pixels wider", {0, 0, 40, 30}, {2, 3, 43, 30}},
    {"a few pixels narrower", {0, 0, 40, 30}, {2, 3, 37, 31}},
    {"a part a pixel wider", {3, 2, 30, 20}, {6, 5, 31, 20}},
    {"stretched up", {0, 0, 40, 30}, {1, 1, 61, 45}},
    {"squeezed", {0, 0, 40, 30}, {8, 9, 17, 11}},
    {"a part stretched", {5, 4, 19, 13}, {2, 3, 50, 40}},
    {"stretched within the clip", {2, 2, 20, 10}, {10, 8, 27, 19}, &kClip},
    {"stretched and clipped", {0, 0, 40, 30}, {1, 2, 57, 41}, &kClip, false},
    {"stretched across the frame's edge", {0, 0, 40, 30}, {-3, 20, 57, 41}, nullptr, false},
};

const SDL_Color kTints[] = {
    {255, 255, 255, 255}, {200, 120, 40, 255}, {255, 255, 255, 140}, {90, 255, 180, 77}};

class SpanImageTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        sdlFrame = SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_ARGB8888);
        ourFrame = SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(sdlFrame && ourFrame);
        renderer = SDL_CreateSoftwareRenderer(sdlFrame);
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(SpanImage::Drawable(ourFrame));
    }
    void TearDown() override {
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(sdlFrame);
        SDL_FreeSurface(ourFrame);
    }
    SDL_Surface* sdlFrame = nullptr;
    SDL_Surface* ourFrame = nullptr;
    SDL_Renderer* renderer = nullptr;
};

TEST_P(SpanImageTest, DrawsThePixelsSdlDraws) {
    if (!SpanImage::MatchesSdl()) GTEST_SKIP() << "this SDL rounds otherwise; it draws the frames itself";
    const Case& c = GetParam();
    for (const Pattern& pattern : kPatterns) {
        Image picture(40, 30);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) picture.Set(x, y, pattern.pixel(x, y));
        SpanImage span;
        span.Assign(picture);
        SDL_Texture* texture = TextureCache::Make(renderer, picture);
        ASSERT_NE(texture, nullptr);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        for (const SDL_Color tint : kTints) {
            SCOPED_TRACE(::testing::Message() << pattern.name << ", tint " << int(tint.r) << ","
                                              << int(tint.g) << "," << int(tint.b) << "," << int(tint.a));
            FillBusy(sdlFrame);
            FillBusy(ourFrame);
            // As the texture cache has SDL copy it: an opaque picture drawn opaque is not blended.
            const SDL_Rect clip = c.clip ? *c.clip : SDL_Rect{0, 0, kFrameW, kFrameH};
            if (!c.drawn) {
                EXPECT_FALSE(span.Draw(*ourFrame, clip, c.from, c.to, tint));
                FillBusy(sdlFrame);
                EXPECT_EQ(std::memcmp(sdlFrame->pixels, ourFrame->pixels, sdlFrame->pitch * kFrameH), 0);
                continue;
            }
            SDL_SetTextureBlendMode(
                texture, span.opaque() && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(texture, tint.a);
            SDL_RenderSetClipRect(renderer, c.clip);
            SDL_RenderCopy(renderer, texture, &c.from, &c.to);
            SDL_RenderFlush(renderer);
            EXPECT_TRUE(span.Draw(*ourFrame, clip, c.from, c.to, tint));
            int wrong = 0;
            for (int y = 0; y < kFrameH; ++y)
                for (int x = 0; x < kFrameW; ++x) {
                    auto at = [&](SDL_Surface* s) {
                        return reinterpret_cast<const std::uint32_t*>(
                            static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch)[x];
                    };
                    if (at(sdlFrame) != at(ourFrame) && wrong++ < 3)
                        ADD_FAILURE() << "at " << x << "," << y << ": SDL " << std::hex << at(sdlFrame)
                                      << ", ours " << at(ourFrame) << std::dec;
                }
            EXPECT_EQ(wrong, 0);
        }
        SDL_DestroyTexture(texture);
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, SpanImageTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(SpanImage, KnowsWhenItIsOpaqueAndTakesNoNewBufferWhenOneFits) {
    Image opaque(8, 4, {1, 2, 3, 255}), edged(8, 4, {1, 2, 3, 255});
    edged.Set(7, 3, {1, 2, 3, 128});
    SpanImage span;
    span.Assign(opaque);
    EXPECT_TRUE(span.opaque());
    span.Assign(edged);
    EXPECT_FALSE(span.opaque());
    span.Assign(Image(1, 1, {0, 0, 0, 0}));
    EXPECT_FALSE(span.opaque());

    span.Reserve(SpanImage::Words(64, 64));
    const std::uint32_t* buffer = span.pixels();
    span.Assign(edged);
    EXPECT_EQ(span.pixels(), buffer);
}

}  // namespace
