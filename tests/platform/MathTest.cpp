/*
 * Checks the math helpers against fixed tables and closed formulas, and the random ranges against
 * their bounds. Float results are compared with a tolerance where rounding may differ and exactly
 * where the value must not move at all. SmoothDamp keeps its velocity in a variable of the caller,
 * so the tests pass the same one to each step of a motion.
 */
#include "platform/Math.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace {

TEST(Math, RoundToIntTakesHalvesToEven) {
    // A half goes to the even neighbour, so 1.5 and 2.5 both give 2, where rounding halves up
    // would give 2 and 3.
    const std::pair<float, int> cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2}, {3.5f, 4}, {-0.5f, 0},
                                           {-1.5f, -2}, {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}};
    for (auto [v, want] : cases) EXPECT_EQ(Mathf::RoundToInt(v), want) << v;
}

TEST(Math, DeltaAngleIsTheSignedShortestTurn) {
    // Whole turns drop out: from 350 to 10 the difference is -340, and adding 360 gives 20. An
    // exact half turn comes out as +180, as 540 - 360 shows.
    const std::tuple<float, float, float> cases[] = {{0, 90, 90},    {90, 0, -90},  {350, 10, 20},
                                                     {10, 350, -20}, {0, 180, 180}, {0, 540, 180},
                                                     {-720, 30, 30}};
    for (auto [a, b, want] : cases) EXPECT_NEAR(Mathf::DeltaAngle(a, b), want, 1e-4f) << a << "->" << b;
}

TEST(Math, BlendsClampTheirFactor) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 1.5f), 4);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, -1), 2);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    // Both ends are equal, so the formula would divide by zero; the expected answer is 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 3), 0);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep01(0.5f), 0.5f);
    // This is 3t^2 - 2t^3 at t = 0.25: 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep01(0.25f), 3 * 0.0625f - 2 * 0.015625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep01(2), 1);
    EXPECT_EQ(Mathf::Lerp(Color{0, 0, 0, 0}, Color{1, 1, 1, 1}, 0.5f), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(Color::Hex(0xFF8000), (Color{1, 128 / 255.0f, 0, 1}));
}

TEST(Math, SmoothDampSettlesOnTheTargetWithoutOvershoot) {
    float x = 0, v = 0;
    float prev = x;
    // 120 steps of 1/60 are 2 seconds, twenty times the smoothing time of 0.1.
    for (int i = 0; i < 120; ++i) {
        x = Mathf::SmoothDamp(x, 10, v, 0.1f, std::numeric_limits<float>::infinity(), 1.0f / 60);
        EXPECT_LE(x, 10.0f);
        EXPECT_GE(x, prev);
        prev = x;
    }
    EXPECT_NEAR(x, 10, 1e-3f);
    // No time passes: nothing moves.
    float v2 = 3;
    EXPECT_EQ(Mathf::SmoothDamp(1, 5, v2, 0.1f, 100, 0), 1);
    Vec3 p{0, 0, -10}, vel{};
    for (int i = 0; i < 120; ++i) p = Mathf::SmoothDamp(p, Vec3{4, -3, -10}, vel, 0.2f, 1e9f, 1.0f / 60);
    EXPECT_NEAR(p.x, 4, 1e-2f);
    EXPECT_NEAR(p.y, -3, 1e-2f);
    EXPECT_NEAR(p.z, -10, 1e-4f);
}

// From rest, a critically damped spring x'' = -w^2 (x - target) - 2 w x' with w = 2 / smoothTime has
// x(t) = target + d (1 + w t) e^(-w t) and v(t) = -d w^2 t e^(-w t), d the starting distance.
TEST(Math, SmoothDampStepMatchesTheCriticallyDampedSpring) {
    const std::tuple<float, float, float> cases[] = {
        // smoothTime, step, starting distance
        {0.1f, 0.02f, 1.0f},  {0.1f, 1.0f / 60, -2.0f}, {0.3f, 0.1f, 1.5f},
        {0.5f, 0.25f, -1.0f}, {1.0f, 0.5f, 2.0f},       {0.05f, 0.1f, 1.0f},
    };
    for (auto [smoothTime, dt, d] : cases) {
        // For the first case w = 20 and w * dt = 0.4, so e is about 0.6703, wantX about 3 + 1.4 *
        // 0.6703 = 3.938 and wantV about -8 * 0.6703 = -5.363.
        const double w = 2.0 / smoothTime, e = std::exp(-w * dt);
        const double wantX = 3.0 + d * (1 + w * dt) * e, wantV = -d * w * w * dt * e;
        float v = 0;
        const float x =
            Mathf::SmoothDamp(3.0f + d, 3.0f, v, smoothTime, std::numeric_limits<float>::infinity(), dt);
        EXPECT_NEAR(x, wantX, 1e-4) << "smoothTime " << smoothTime << ", step " << dt;
        EXPECT_NEAR(v, wantV, 1e-4) << "smoothTime " << smoothTime << ", step " << dt;
        // The vector form is the same spring on each axis.
        Vec3 vv{};
        const Vec3 p = Mathf::SmoothDamp(Vec3{3.0f + d, 0, -10}, Vec3{3, 0, -10}, vv, smoothTime,
                                         std::numeric_limits<float>::infinity(), dt);
        EXPECT_NEAR(p.x, wantX, 1e-4);
        EXPECT_NEAR(vv.x, wantV, 1e-4);
        EXPECT_FLOAT_EQ(p.z, -10);
    }
}

TEST(Random, RangesIncludeBothEndsAndSeedingRepeats) {
    Random::Seed(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        seen.insert(v);
    }
    // Five distinct values, -2 to 2, can only be seen if both ends are drawn.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Random::Range(3, 3), 3);
    for (int i = 0; i < 1000; ++i) {
        float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    Random::Seed(7);
    int a = Random::Range(0, 1000000);
    Random::Seed(7);
    EXPECT_EQ(Random::Range(0, 1000000), a);
}

}  // namespace
