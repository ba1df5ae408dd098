// The software renderer's copies of sprites at their on-screen size: made once a step of scale,
// shared within it, dropped when unused, and never made for a GPU-style cache; drawn into a
// software frame's own pixels, they look as SDL's blits of them do.
#include "RenderFixture.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

class TextureCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DefineSolidSprite("cache_tile", Color::Hex(0x9C6B3F), {4, 2}); }
    void SetUp() override {
        std::string error;
        target = OffscreenTarget::Create(64, 64, error);
        ASSERT_TRUE(target) << error;
        cache = std::make_unique<TextureCache>(target->renderer());
        sprite = SpriteLibrary::Instance().Find("cache_tile");
        ASSERT_NE(sprite, nullptr);
    }
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<TextureCache> cache;
    const Sprite* sprite = nullptr;
};

TEST_F(TextureCacheTest, CopiesAreMadeAtTheirSizeAndSharedWithinAStep) {
    ASSERT_TRUE(cache->scalesCopies());  // a software renderer
    struct Case {
        float scaleX, scaleY;
        int width, height;
    };
    for (const Case c : {Case{1, 1, 128, 64}, Case{0.5f, 0.5f, 64, 32}, Case{2, 0.25f, 256, 16}}) {
        const TextureCache::Scaled* s = cache->GetScaled(*sprite, c.scaleX, c.scaleY, false, false);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->width, c.width);
        EXPECT_EQ(s->height, c.height);
        EXPECT_TRUE(s->opaque);
    }
    const auto* a = cache->GetScaled(*sprite, 0.5f, 0.5f, false, false);
    EXPECT_EQ(cache->GetScaled(*sprite, 0.5f * 1.004f, 0.5f, false, false), a);  // same step
    EXPECT_NE(cache->GetScaled(*sprite, 0.5f, 0.5f, true, false), a);            // mirrored: its own
    EXPECT_EQ(cache->GetScaled(*sprite, 0, 1, false, false), nullptr);
    EXPECT_EQ(cache->GetScaled(*sprite, 1000, 1, false, false), nullptr);  // too large to copy
}

TEST_F(TextureCacheTest, ASizeThatHoldsIsMadeExactly) {
    // 130 x 65 pixels lies between two steps of 128 x 64: a stretched copy, until the same size has
    // been asked for every frame for a while (a camera at rest), which gets a copy of just that size.
    struct Way {
        const char* name;
        std::function<const TextureCache::Scaled*(TextureCache&, const Sprite&, SDL_Point)> get;
    };
    const Way ways[] = {
        {"scaled",
         [](TextureCache& c, const Sprite& s, SDL_Point size) {
             return c.GetScaled(s, size.x / 128.0f, size.y / 64.0f, false, false,
                                TextureCache::kStepsPerOctave, size);
         }},
        {"sliced", [](TextureCache& c, const Sprite& s,
                      SDL_Point size) { return c.GetSliced(s, float(size.x), float(size.y), 1, size); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        cache->EndFrame();
        const TextureCache::Scaled* first = way.get(*cache, *sprite, {130, 65});
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first->width, 130);
        EXPECT_EQ(way.get(*cache, *sprite, {130, 65}), first);  // twice in one frame: two of a sprite
        // An easing zoom's sizes last a frame or two each: stretched copies of the step.
        for (SDL_Point passing : {SDL_Point{133, 66}, SDL_Point{133, 66}, SDL_Point{132, 66}}) {
            cache->EndFrame();
            const TextureCache::Scaled* copy = way.get(*cache, *sprite, passing);
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy->width, passing.x);
        }
        for (unsigned f = 0; f < TextureCache::kHeldFrames; ++f) {
            cache->EndFrame();
            way.get(*cache, *sprite, {130, 65});
        }
        cache->EndFrame();
        const TextureCache::Scaled* held = way.get(*cache, *sprite, {130, 65});
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->width, 130);
        EXPECT_EQ(held->height, 65);
    }
}

TEST_F(TextureCacheTest, ALargeCopyAtANewSizeIsMadeAPartAFrameWhileTheOneDrawnLastStandsIn) {
    // A backdrop-like sprite: a hill of one colour, half see-through sky above it.
    SpriteLibrary::Instance().Define(
        {"cache_hills", 256, 64, {0.5f, 0.5f}, 32, {}, [](Painter& p) {
             p.Fill(Shape::Box((p.lo() + p.hi()) * 0.5f, (p.hi() - p.lo()) * 0.5f),
                    Color{0.8f, 0.6f, 0.9f, 0.5f});
             p.Fill(Shape::Circle({p.lo().x + 3, p.lo().y}, 1.6f), Color::Hex(0x6E4526));
         }});
    const Sprite* hills = SpriteLibrary::Instance().Find("cache_hills");
    ASSERT_NE(hills, nullptr);
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "upright");
        auto make = [&](TextureCache& c, float scale) {
            return c.GetScaled(*hills, scale, scale, mirrored, false);
        };
        cache = std::make_unique<TextureCache>(target->renderer());
        cache->DrawInto(target->frame());
        const TextureCache::Scaled* first = make(*cache, 2);  // the first of it: made at once
        ASSERT_NE(first, nullptr);
        ASSERT_GE(static_cast<std::size_t>(first->width) * first->height, TextureCache::kSpreadPixels);
        int stoodIn = 0;
        const TextureCache::Scaled* next = first;
        for (; next == first && stoodIn < 100; ++stoodIn) {
            cache->EndFrame();
            next = make(*cache, 2.5f);
        }
        EXPECT_GT(stoodIn, 2);
        ASSERT_NE(next, nullptr);
        // What it ends as: the copy made at once, pixel for pixel.
        TextureCache fresh(target->renderer());
        fresh.DrawInto(target->frame());
        const TextureCache::Scaled* direct = make(fresh, 2.5f);
        ASSERT_NE(direct, nullptr);
        ASSERT_EQ(next->width, direct->width);
        ASSERT_EQ(next->height, direct->height);
        EXPECT_TRUE(std::equal(next->image.pixels(), next->image.pixels() + next->width * next->height,
                               direct->image.pixels()));
    }
}

TEST_F(TextureCacheTest, AZoomMakesACopyOnlyEveryFewFrames) {
    // Two seconds of a camera zooming from one scale to twice it: one copy a step, not a frame.
    std::set<const TextureCache::Scaled*> made;
    for (int f = 0; f <= 120; ++f) {
        made.insert(cache->GetScaled(*sprite, std::exp2(f / 120.0f), 1, false, false));
        cache->EndFrame();
    }
    EXPECT_LE(made.size(), static_cast<std::size_t>(TextureCache::kStepsPerOctave + 1));
    EXPECT_GE(made.size(), 2u);
}

TEST_F(TextureCacheTest, UnusedCopiesAreDroppedAndCopiesCanBeTurnedOff) {
    cache->GetScaled(*sprite, 0.5f, 0.5f, false, false);
    cache->GetSliced(*sprite, 40, 30, 1);
    EXPECT_EQ(cache->scaledCount(), 2u);
    for (int f = 0; f < 600; ++f) cache->EndFrame();
    EXPECT_EQ(cache->scaledCount(), 0u);

    cache->GetScaled(*sprite, 0.5f, 0.5f, false, false);
    cache->SetScalesCopies(false);
    EXPECT_EQ(cache->scaledCount(), 0u);
    EXPECT_EQ(cache->GetScaled(*sprite, 0.5f, 0.5f, false, false), nullptr);
    EXPECT_EQ(cache->GetSliced(*sprite, 40, 30, 1), nullptr);
}

TEST(TextureCacheFrame, CopiesDrawnIntoTheFrameLookAsSdlBlitsThem) {
    // The same copies drawn by two caches, one blitting textures through SDL, one writing the
    // frame's pixels itself: the frames come out the same, copy by copy, clipped or not.
    SpriteLibrary::Instance().Define({"cache_disc", 40, 40, {0.5f, 0.5f}, 40, {}, [](Painter& p) {
                                          p.Fill(Shape::Circle({0, 0}, 0.45f), Color::Hex(0xE0A040));
                                      }});
    const Sprite* disc = SpriteLibrary::Instance().Find("cache_disc");
    ASSERT_NE(disc, nullptr);
    struct Way {
        std::unique_ptr<OffscreenTarget> target;
        std::unique_ptr<TextureCache> cache;
    };
    Way ways[2];
    for (int i = 0; i < 2; ++i) {
        std::string error;
        ways[i].target = OffscreenTarget::Create(96, 72, error);
        ASSERT_TRUE(ways[i].target) << error;
        ways[i].cache = std::make_unique<TextureCache>(ways[i].target->renderer());
        if (i == 1) ways[i].cache->DrawInto(ways[i].target->frame());
    }
    struct Copy {
        const char* name;
        float scale;
        SDL_Rect to;
        SDL_Color tint;
        const SDL_Rect* clip;
    };
    const SDL_Rect clip{20, 10, 40, 30};
    const Copy copies[] = {
        {"at its size", 1, {5, 5, 40, 40}, {255, 255, 255, 255}, nullptr},
        {"tinted, crossing the edge", 1, {70, 50, 40, 40}, {255, 128, 64, 200}, nullptr},
        {"a pixel larger", 1, {30, 20, 41, 41}, {255, 255, 255, 255}, nullptr},
        {"at its size, clipped", 1, {10, 0, 40, 40}, {255, 255, 255, 255}, &clip},
        {"stretched and clipped", 1, {15, 5, 43, 43}, {255, 255, 255, 180}, &clip},
        {"shrunk", 0.5f, {60, 8, 20, 20}, {255, 255, 255, 255}, nullptr},
    };
    Image frames[2];
    for (int i = 0; i < 2; ++i) {
        SDL_Renderer* r = ways[i].target->renderer();
        SDL_SetRenderDrawColor(r, 40, 90, 150, 255);
        SDL_RenderClear(r);
        for (const Copy& c : copies) {
            const TextureCache::Scaled* copy =
                ways[i].cache->GetScaled(*disc, c.scale, c.scale, false, false);
            ASSERT_NE(copy, nullptr) << c.name;
            SDL_RenderSetClipRect(r, c.clip);
            ways[i].cache->DrawCopy(*copy, c.to, c.tint);
        }
        SDL_RenderSetClipRect(r, nullptr);
        ASSERT_TRUE(ways[i].target->ReadPixels(frames[i]));
    }
    int wrong = 0;
    for (int y = 0; y < frames[0].height(); ++y)
        for (int x = 0; x < frames[0].width(); ++x)
            if (!(frames[0].At(x, y) == frames[1].At(x, y)) && wrong++ < 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " differs";
    EXPECT_EQ(wrong, 0);
}

}  // namespace
