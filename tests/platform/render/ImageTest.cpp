// Resampling, turning, mirroring, cropping and pasting of images: what the software renderer's copies at
// on-screen size are made with.
#include "platform/render/Image.h"

#include <gtest/gtest.h>

namespace {

Image Row(std::initializer_list<Rgba8> texels) {
    Image img(static_cast<int>(texels.size()), 1);
    int x = 0;
    for (Rgba8 t : texels) img.Set(x++, 0, t);
    return img;
}

constexpr Rgba8 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255}, kClear{0, 0, 0, 0};

TEST(ImageScaled, FlatColourStaysExactAtAnySize) {
    struct Case {
        int fromW, fromH, toW, toH;
    };
    for (const Case c : {Case{64, 64, 64, 64}, Case{64, 64, 7, 5}, Case{10, 3, 301, 97}, Case{1, 1, 40, 40},
                         Case{300, 200, 1, 1}, Case{33, 17, 32, 18}}) {
        const Image img(c.fromW, c.fromH, Rgba8{156, 107, 63, 255});
        const Image out = img.Scaled(c.toW, c.toH);
        ASSERT_EQ(out.width(), c.toW);
        ASSERT_EQ(out.height(), c.toH);
        for (const Rgba8& p : out.pixels())
            ASSERT_EQ(p, (Rgba8{156, 107, 63, 255}))
                << c.fromW << "x" << c.fromH << " to " << c.toW << "x" << c.toH;
    }
}

TEST(ImageScaled, ShrinkingAveragesAndGrowingKeepsSidesApart) {
    const Image half = Row({kRed, kBlue}).Scaled(1, 1);
    EXPECT_EQ(half.At(0, 0), (Rgba8{128, 0, 128, 255}));
    const Image grown = Row({kRed, kBlue}).Scaled(8, 1);
    EXPECT_EQ(grown.At(0, 0), kRed);
    EXPECT_EQ(grown.At(7, 0), kBlue);
    EXPECT_GT(grown.At(3, 0).r, grown.At(4, 0).r);  // a blend in between, red fading out
}

TEST(ImageScaled, TransparentTexelsDoNotDarkenTheEdge) {
    // Straight alpha averaged as is would give grey; the edge of a white sprite must stay white.
    const Image edge = Row({kWhite, kClear}).Scaled(1, 1);
    EXPECT_EQ(edge.At(0, 0).r, 255);
    EXPECT_EQ(edge.At(0, 0).g, 255);
    EXPECT_NEAR(edge.At(0, 0).a, 128, 1);
    EXPECT_EQ(Row({kClear, kClear}).Scaled(1, 1).At(0, 0), kClear);
}

TEST(ImageScaled, NoSizeGivesAnEmptyImage) {
    EXPECT_TRUE(Row({kRed}).Scaled(0, 4).empty());
    EXPECT_TRUE(Row({kRed}).Scaled(4, -1).empty());
    EXPECT_TRUE(Image().Scaled(4, 4).empty());
}

TEST(ImageTurned, QuarterTurnsAndOffsetsFromThePivot) {
    // Red on the left, blue on the right, turned about its centre (pixel y runs down, so a
    // positive angle turns clockwise: the left side goes up).
    Image img(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) img.Set(x, y, x < 2 ? kRed : kBlue);
    struct Case {
        float radians;
        int width, height, offsetX, offsetY;
        Rgba8 top, bottom;
    };
    const float quarter = 1.5707964f;
    for (const Case c : {Case{0, 4, 2, -2, -1, kRed, kRed}, Case{quarter, 2, 4, -1, -2, kRed, kBlue},
                         Case{-quarter, 2, 4, -1, -2, kBlue, kRed}}) {
        int ox = 0, oy = 0;
        const Image out = img.Turned(c.radians, {2, 1}, ox, oy);
        ASSERT_EQ(out.width(), c.width) << c.radians;
        ASSERT_EQ(out.height(), c.height) << c.radians;
        EXPECT_EQ(ox, c.offsetX);
        EXPECT_EQ(oy, c.offsetY);
        EXPECT_EQ(out.At(0, 0), c.top) << c.radians;
        EXPECT_EQ(out.At(0, out.height() - 1), c.radians == 0 ? kRed : c.bottom) << c.radians;
    }
    int ox = 0, oy = 0;
    const Image tilted = img.Turned(0.5f, {2, 1}, ox, oy);  // the corners fall outside: transparent
    EXPECT_EQ(tilted.At(0, 0).a, 0);
    EXPECT_EQ(tilted.At(-ox, -oy).a, 255);  // the pivot is inside the sprite
}

TEST(ImageEdit, MirrorCropAndPaste) {
    Image img(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            img.Set(x, y, Rgba8{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255});
    Image m = img;
    m.Mirror(true, false);
    EXPECT_EQ(m.At(0, 0).r, 2);
    EXPECT_EQ(m.At(2, 1).r, 0);
    m.Mirror(false, true);
    EXPECT_EQ(m.At(0, 0), (Rgba8{2, 1, 0, 255}));

    const Image part = img.Cropped(1, 1, 5, 5);  // clipped to the image
    ASSERT_EQ(part.width(), 2);
    ASSERT_EQ(part.height(), 1);
    EXPECT_EQ(part.At(0, 0), (Rgba8{1, 1, 0, 255}));

    Image canvas(4, 4);
    canvas.Paste(img, 2, -1);  // hangs off the right and the top
    EXPECT_EQ(canvas.At(2, 0), (Rgba8{0, 1, 0, 255}));
    EXPECT_EQ(canvas.At(3, 0), (Rgba8{1, 1, 0, 255}));
    EXPECT_EQ(canvas.At(1, 0), kClear);
    EXPECT_EQ(canvas.At(2, 1), kClear);
}

}  // namespace
