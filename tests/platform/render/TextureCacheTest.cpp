// The software renderer's copies of sprites at their on-screen size: made once a step of scale,
// shared within it, dropped when unused, and never made for a GPU-style cache.
#include "RenderFixture.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/TextureCache.h"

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

TEST_F(TextureCacheTest, ASizeAskedForAgainInALaterFrameIsMadeExactly) {
    // 130 x 65 pixels lies between two steps of 128 x 64: a stretched copy, until the same size is
    // asked for again in a later frame (a camera at rest), which gets a copy of just that size.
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
        cache->EndFrame();
        const TextureCache::Scaled* again = way.get(*cache, *sprite, {130, 65});
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->width, 130);
        EXPECT_EQ(again->height, 65);
        cache->EndFrame();
        const TextureCache::Scaled* passing = way.get(*cache, *sprite, {133, 66});  // a zoom passing by
        ASSERT_NE(passing, nullptr);
        EXPECT_NE(passing->width, 133);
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

}  // namespace
