// The geometry batch on SDL's software renderer: flat rectangles it fills itself stay in their
// place among the triangles, and the renderer's draw blend mode is as it was afterwards.
#include "platform/render/GeometryBatch.h"
#include "platform/render/Image.h"
#include "platform/render/OffscreenTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

SDL_Vertex V(float x, float y, SDL_Color c) { return {{x, y}, c, {0, 0}}; }

TEST(GeometryBatch, RectanglesAndTrianglesDrawInTheOrderAdded) {
    std::string error;
    std::unique_ptr<OffscreenTarget> target = OffscreenTarget::Create(64, 64, error);
    ASSERT_TRUE(target) << error;
    SDL_Renderer* r = target->renderer();
    const SDL_Color red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    GeometryBatch batch;
    batch.Begin(r);
    // A red rectangle, a green slanted quad over its right half, a blue rectangle over the
    // quad's lower part: each must cover what came before it.
    batch.AddQuad(nullptr, V(0, 0, red), V(40, 0, red), V(40, 40, red), V(0, 40, red));
    batch.AddQuad(nullptr, V(20, 2, green), V(60, 0, green), V(60, 60, green), V(20, 58, green));
    batch.AddQuad(nullptr, V(30, 30, blue), V(50, 30, blue), V(50, 50, blue), V(30, 50, blue));
    batch.Flush();
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(r, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
    Image img;
    ASSERT_TRUE(target->ReadPixels(img));
    EXPECT_EQ(img.At(10, 10), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(img.At(25, 20), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(img.At(40, 40), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(img.At(55, 55), (Rgba8{0, 255, 0, 255}));
}

}  // namespace
