// The program's own sinf, cosf and atan2f (src/platform/FloatTrig.cpp): the same bits in every
// build (the exact results below hold in the desktop build and, run in a page, in the browser's),
// within one unit in the last place of the true value, the quick forms' bits those of the long
// series, and the C standard's special cases.
#include "platform/FloatTrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

std::int32_t Bits(float f) {
    std::int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}
int UlpsApart(float a, float b) { return a == b ? 0 : std::abs(Bits(a) - Bits(b)); }
// A value the compiler cannot see through, so a call on it runs the program's function instead of
// being folded at compile time by the compiler's own (which optimised builds do for constants).
float Opaque(float f) {
    volatile float v = f;
    return v;
}

TEST(FloatTrig, GivesTheSameBitsInEveryBuild) {
    struct Angle {
        float x, sin, cos;
    };
    // The last four: beside a quadrant's edge, far out, and past where the quadrant count is found
    // another way.
    const Angle angles[] = {
        {0x1p-1f, 0x1.eaee88p-2f, 0x1.c1528p-1f},          {0x1p+0f, 0x1.aed548p-1f, 0x1.14a28p-1f},
        {-0x1.6p+1f, -0x1.86d224p-2f, -0x1.d93e2ap-1f},    {0x1.921fb6p+1f, -0x1.777a5cp-24f, -0x1p+0f},
        {0x1.4p+3f, -0x1.1689fp-1f, -0x1.ad9ac8p-1f},      {0x1.9p+6f, -0x1.03425cp-1f, 0x1.b981dcp-1f},
        {-0x1.34ap+10f, -0x1.29c532p-3f, -0x1.fa8f2cp-1f}, {0x1.0624dep-10f, 0x1.0624dcp-10f, 0x1.fffffp-1f},
        {-0x1.921fb6p+0f, -0x1p+0f, -0x1.777a5cp-25f},     {0x1.2d97c8p+2f, -0x1p+0f, 0x1.99bc5cp-27f},
        {0x1.e848p+19f, -0x1.6664b2p-2f, 0x1.df9dfap-1f},  {0x1.ap+30f, 0x1.e9c44p-1f, 0x1.2a7b0ap-2f},
    };
    for (const Angle& a : angles) {
        EXPECT_EQ(Bits(std::sin(a.x)), Bits(a.sin)) << a.x;
        EXPECT_EQ(Bits(std::cos(a.x)), Bits(a.cos)) << a.x;
    }
    struct Direction {
        float y, x, angle;
    };
    const Direction directions[] = {
        {0x1p+0f, 0x1p+0f, 0x1.921fb6p-1f},
        {-0x1.333334p-2f, 0x1p+1f, -0x1.30ed38p-3f},
        {0x1.666666p-1f, -0x1.99999ap-3f, 0x1.d95e5ap+0f},
        {-0x1.4p+2f, -0x1.47ae14p-7f, -0x1.92a2c8p+0f},
        {0x1.0624dep-10f, 0x1.f4p+9f, 0x1.0c6f7ap-20f},
    };
    for (const Direction& d : directions)
        EXPECT_EQ(Bits(std::atan2(d.y, d.x)), Bits(d.angle)) << d.y << ", " << d.x;
}

TEST(FloatTrig, StaysWithinOneUlpOfTheTrueValue) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> small(-7, 7), large(-5000, 5000);
    int worst = 0;
    for (int i = 0; i < 100000; ++i) {
        const float x = i % 2 ? small(random) : large(random), y = small(random);
        worst = std::max({worst, UlpsApart(std::sin(x), static_cast<float>(std::sin(double{x}))),
                          UlpsApart(std::cos(x), static_cast<float>(std::cos(double{x}))),
                          UlpsApart(std::atan2(y, x), static_cast<float>(std::atan2(double{y}, double{x})))});
    }
    EXPECT_LE(worst, 1);
}

// sinf and cosf alone work out only the series their quadrant needs; sincosf works out both. Called
// through pointers, so the compiler cannot fold a sin and a cos of the same angle into one sincosf.
TEST(FloatTrig, SinAndCosAloneGiveTheBitsOfTheirPair) {
    float (*volatile sin)(float) = ::sinf;
    float (*volatile cos)(float) = ::cosf;
    void (*volatile both)(float, float*, float*) = ::sincosf;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> small(-7, 7), large(-2e6f, 2e6f);
    int mismatches = 0;
    for (int i = 0; i < 100000; ++i) {
        const float x = i % 4 == 0 ? large(random) : small(random);
        float s, c;
        both(x, &s, &c);
        mismatches += Bits(sin(x)) != Bits(s) || Bits(cos(x)) != Bits(c);
    }
    EXPECT_EQ(mismatches, 0);
}

// sinf and cosf keep their short polynomial's result only where it must round as the long series
// does. The first angles have a sine or cosine close to half-way between two floats, where only the
// series decides; then angles of every size, and bit patterns of every kind. (sundown_trig_sweep
// checks all 2^32 floats.)
TEST(FloatTrig, TheQuickFormsGiveTheSeriesBits) {
    float (*volatile sin)(float) = ::sinf;
    float (*volatile cos)(float) = ::cosf;
    void (*volatile both)(float, float*, float*) = ::sincosf;
    std::vector<float> angles = {0x1.01a84cp-1f, 0x1.01ee2ap-1f, 0x1.808478p+0f, 0x1.80b46ap+0f,
                                 0x1.8251c4p+1f, 0x1.8309e6p+1f, 0x1.82091cp+2f, 0x1.83ad94p+2f,
                                 0x1.40026ap+5f, 0x1.42126ep+5f, 0x1.f46fe4p+9f, 0x1.f66a1ap+9f,
                                 0x1.486432p-7f, 0.0f,           -0.0f,          0x1p-120f,
                                 -0x1p-149f,     0x1.921fb6p+0f, 0x1.ap+30f,     3e38f};
    std::mt19937 random(13);
    std::uniform_real_distribution<float> small(-7, 7), large(-2e6f, 2e6f);
    for (int i = 0; i < 300000; ++i) {
        const std::uint32_t bits = random();
        float x;
        std::memcpy(&x, &bits, sizeof x);
        angles.push_back(i % 3 == 0 ? small(random) : i % 3 == 1 ? large(random) : x);
    }
    int mismatches = 0;
    for (const float x : angles) {
        const float s = FloatTrig::SeriesSin(x), c = FloatTrig::SeriesCos(x);
        float bs, bc;
        both(x, &bs, &bc);
        const bool same = std::isnan(s)
                              ? std::isnan(sin(x)) && std::isnan(cos(x)) && std::isnan(bs) && std::isnan(bc)
                              : Bits(sin(x)) == Bits(s) && Bits(cos(x)) == Bits(c) && Bits(bs) == Bits(s) &&
                                    Bits(bc) == Bits(c);
        if (!same && ++mismatches <= 10) ADD_FAILURE() << "x = " << std::hexfloat << x;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(FloatTrig, SpecialCasesFollowTheCStandard) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float pi = 0x1.921fb6p+1f, halfPi = 0x1.921fb6p+0f;
    EXPECT_TRUE(std::signbit(std::sin(Opaque(-0.0f))));
    EXPECT_FALSE(std::signbit(std::sin(Opaque(0.0f))));
    EXPECT_EQ(std::cos(Opaque(-0.0f)), 1.0f);
    EXPECT_TRUE(std::isnan(std::sin(Opaque(inf))));
    EXPECT_TRUE(std::isnan(std::cos(Opaque(nan))));
    struct Case {
        float y, x, angle;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},   {-0.0f, 1.0f, -0.0f},   {0.0f, -0.0f, pi},     {-0.0f, -1.0f, -pi},
        {1.0f, 0.0f, halfPi}, {-1.0f, 0.0f, -halfPi}, {inf, inf, pi / 4},    {-inf, -inf, -3 * pi / 4},
        {1.0f, inf, 0.0f},    {1.0f, -inf, pi},       {-inf, 1.0f, -halfPi},
    };
    for (const Case& c : cases) {
        const float a = std::atan2(Opaque(c.y), Opaque(c.x));
        EXPECT_EQ(a, c.angle) << c.y << ", " << c.x;
        EXPECT_EQ(std::signbit(a), std::signbit(c.angle)) << c.y << ", " << c.x;
    }
    EXPECT_TRUE(std::isnan(std::atan2(Opaque(nan), 1.0f)));
}

}  // namespace
