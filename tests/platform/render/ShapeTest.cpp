/*
 * Evaluates shapes as functions from a point to a signed distance and compares the results with
 * values worked out by hand. A table pairs each shape with one point and one distance, covering
 * primitives, their combinations and their transformed copies. A second test sweeps a grid over a
 * combined shape and checks that points inside it also lie within its lo and hi corners.
 */
#include "platform/render/Shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Signed distances against their formulas: negative inside, zero on the edge.
TEST(Shape, DistancesMatchTheirGeometry) {
    struct Case {
        std::string what;
        Shape shape;
        Vec2 at;
        float distance;
    };
    // The circles overlap: big spans x from -2 to 2, small from 0.5 to 2.5. At (1.5, 0) big gives
    // -0.5 and small -1, so their intersection takes the larger, -0.5.
    const Shape big = Shape::Circle({0, 0}, 2), small = Shape::Circle({1.5f, 0}, 1);
    const Case cases[] = {
        {"circle inside", Shape::Circle({1, 1}, 2), {1, 1}, -2},
        {"circle outside", Shape::Circle({1, 1}, 2), {4, 5}, 3},
        {"box side", Shape::Box({0, 0}, {2, 1}), {0, 3}, 2},
        {"box corner", Shape::Box({0, 0}, {2, 1}), {5, 5}, 5},
        {"rounded box corner", Shape::Box({0, 0}, {2, 1}, 0.5f), {2, 1}, 0},
        {"turned box", Shape::Box({0, 0}, {2, 0.5f}, 0, 90), {0, 1.9f}, -0.1f},
        {"capsule middle", Shape::Capsule({0, 0}, {4, 0}, 1, 1), {2, 3}, 2},
        {"capsule end", Shape::Capsule({0, 0}, {4, 0}, 1, 1), {7, 0}, 2},
        {"polygon inside", Shape::Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), {1, 2}, -1},
        {"polygon outside", Shape::Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), {2, 7}, 3},
        {"below a flat curve", Shape::Below([](float) { return 1.0f; }, 0, 10, -5), {5, 3}, 2},
        {"under a flat curve", Shape::Below([](float) { return 1.0f; }, 0, 10, -5), {5, 0.5f}, -0.5f},
        // A union is as deep as its deepest part, wherever the parts' boxes overlap.
        {"union, deep in one part", big | small, {0, 0}, -2},
        {"union, in the other", small | big, {0, 0}, -2},
        {"union, outside both", big | small, {0, 5}, 3},
        {"union, inside both boxes", big | Shape::Circle({0.5f, 0}, 1.8f), {0.5f, 0}, -1.8f},
        {"intersection", big & small, {1.5f, 0}, -0.5f},
        {"difference", big - small, {-1.5f, 0}, -0.5f},
        {"grown", big.Grown(1), {0, 4}, 1},
        {"moved", big.Moved({10, 0}), {10, 0}, -2},
        {"turned", Shape::Box({2, 0}, {1, 0.5f}).Turned(90, {0, 0}), {0, 2}, -0.5f},
        {"mirrored", Shape::Circle({3, 0}, 1).MirroredX(0), {-3, 0}, -1},
    };
    for (const Case& c : cases) {
        // Matched by name, so renaming the table entry would send it to the general check, where
        // its listed 0 does not hold.
        if (c.what == "rounded box corner") {
            // The corner's rounding keeps the straight-box corner outside by r(sqrt 2 - 1).
            EXPECT_NEAR(c.shape(c.at), 0.5f * (std::sqrt(2.0f) - 1), 1e-4f) << c.what;
            continue;
        }
        EXPECT_NEAR(c.shape(c.at), c.distance, 1e-3f) << c.what;
    }
}

TEST(Shape, BoundsHoldTheShape) {
    // After the move the circle spans x from 0.5 to 2.5, and the turned box reaches about 1.06
    // either side of x = -2.5.
    const Shape s = (Shape::Circle({1, 2}, 1) | Shape::Box({-3, 0}, {1, 0.5f}, 0, 45)).Moved({0.5f, 0});
    // Steps of 0.25 are exact in a float, so the sweep gathers no rounding error.
    for (float x = -10; x <= 10; x += 0.25f)
        for (float y = -10; y <= 10; y += 0.25f)
            if (s({x, y}) < 0) {
                EXPECT_GE(x, s.lo().x);
                EXPECT_LE(x, s.hi().x);
                EXPECT_GE(y, s.lo().y);
                EXPECT_LE(y, s.hi().y);
            }
}

}  // namespace
