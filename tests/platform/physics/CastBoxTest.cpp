#include "platform/physics/CastBox.h"

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr float kPi = 3.14159265f;

// The shapes the casts meet, each built by Box2D as the colliders build them.
struct Target {
    const char* name;
    std::unique_ptr<b2Shape> (*make)();
    int children;
};

std::unique_ptr<b2Shape> Box() {
    auto s = std::make_unique<b2PolygonShape>();
    s->SetAsBox(0.5f, 0.25f);
    return s;
}
std::unique_ptr<b2Shape> Pentagon() {
    b2Vec2 v[5];
    for (int i = 0; i < 5; ++i) v[i].Set(0.6f * std::cos(2 * kPi * i / 5), 0.4f * std::sin(2 * kPi * i / 5));
    auto s = std::make_unique<b2PolygonShape>();
    s->Set(v, 5);
    return s;
}
std::unique_ptr<b2Shape> Circle() {
    auto s = std::make_unique<b2CircleShape>();
    s->m_p.Set(0.1f, -0.05f);
    s->m_radius = 0.3f;
    return s;
}
std::unique_ptr<b2Shape> Edge() {
    auto s = std::make_unique<b2EdgeShape>();
    s->SetTwoSided({-0.7f, -0.1f}, {0.6f, 0.2f});
    return s;
}
// Terrain: a chain with short and long links and sharp turns, one way and the other.
const b2Vec2 kTerrain[] = {{-1.2f, 0}, {-0.4f, 0.05f}, {-0.39f, 0.3f}, {0.2f, -0.2f}, {1.3f, 0.1f}};
std::unique_ptr<b2Shape> Chain() {
    auto s = std::make_unique<b2ChainShape>();
    s->CreateChain(kTerrain, 5, {-2, 0}, {2, 0});
    return s;
}
std::unique_ptr<b2Shape> ChainBack() {
    b2Vec2 back[5];
    for (int i = 0; i < 5; ++i) back[i] = kTerrain[4 - i];
    auto s = std::make_unique<b2ChainShape>();
    s->CreateChain(back, 5, {2, 0}, {-2, 0});
    return s;
}

const Target kTargets[] = {
    {"box", Box, 1},   {"pentagon", Pentagon, 1}, {"circle", Circle, 1},
    {"edge", Edge, 1}, {"chain", Chain, 4},       {"chain the other way", ChainBack, 4},
};

// Where the target sits and how the cast box is turned: near the origin and far out in a long level,
// unturned and turned.
struct Placement {
    const char* name;
    b2Vec2 at;
    float targetAngle;
    float boxAngle;
};
const Placement kPlacements[] = {
    {"at the origin", {0, 0}, 0, 0},
    {"turned shapes", {0, 0}, 0.7f, -0.4f},
    {"far out", {3000, -250}, 0, 0},
    {"far out, turned", {-1800, 400}, 2.1f, 0.25f},
};

std::string Where(const b2Vec2& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// Box2D's own answer for the box, from its own polygon and placement.
bool Box2DSays(const CastBox& box, const b2Shape& shape, int child, const b2Transform& xf) {
    return b2TestOverlap(&box.shape(), 0, &shape, child, box.transform(), xf);
}

// The answer must be Box2D's own everywhere: boxes of several sizes (the rider's 0.6 x 0.1 among
// them) are moved over a grid around each shape, and along lines through its skins in fine steps,
// where a margin taken on the wrong side would show.
TEST(CastBox, OverlapsAsBox2DSaysAroundEveryKindOfShape) {
    const b2Vec2 halves[] = {{0.3f, 0.05f}, {0.9f, 0.6f}, {0.02f, 0.03f}};
    for (const Placement& place : kPlacements) {
        for (const Target& target : kTargets) {
            SCOPED_TRACE(std::string(target.name) + ", " + place.name);
            const std::unique_ptr<b2Shape> shape = target.make();
            const b2Transform xf(place.at, b2Rot(place.targetAngle));
            int checked = 0, wrong = 0;
            std::string first;
            const auto check = [&](b2Vec2 half, b2Vec2 offset) {
                const CastBox box(place.at + offset, half, place.boxAngle);
                for (int child = 0; child < target.children; ++child) {
                    const bool want = Box2DSays(box, *shape, child, xf);
                    ++checked;
                    if (box.Overlaps(*shape, child, xf) != want && wrong++ == 0)
                        first = "box " + Where(half) + " at " + Where(offset) + " child " +
                                std::to_string(child) + (want ? " overlaps" : " does not overlap");
                }
            };
            for (const b2Vec2& half : halves) {
                for (float x = -2.5f; x <= 2.5f; x += 0.097f)
                    for (float y = -1.5f; y <= 1.5f; y += 0.071f) check(half, {x, y});
                // Lines through the skins: from well inside to well outside along many directions.
                for (int d = 0; d < 13; ++d) {
                    const b2Vec2 dir(std::cos(2 * kPi * d / 13), std::sin(2 * kPi * d / 13));
                    for (float t = 0; t <= 2.2f; t += 0.0041f) check(half, t * dir);
                }
            }
            EXPECT_EQ(wrong, 0) << "of " << checked << "; first: " << first;
        }
    }
}

// Boxes of any size and turn against every kind of shape, placed and turned at random (a fixed
// seed).
TEST(CastBox, OverlapsAsBox2DSaysAtRandom) {
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> spot(-1.5f, 1.5f), turn(-kPi, kPi), size(0.01f, 1.2f);
    int wrong = 0;
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.name);
        const std::unique_ptr<b2Shape> shape = target.make();
        for (int i = 0; i < 4000; ++i) {
            const b2Transform xf(b2Vec2(spot(rng), spot(rng)), b2Rot(turn(rng)));
            const CastBox box({spot(rng), spot(rng)}, {size(rng), size(rng)}, i % 4 ? turn(rng) : 0.0f);
            const int child = static_cast<int>(rng() % static_cast<unsigned>(target.children));
            const bool want = Box2DSays(box, *shape, child, xf);
            if (box.Overlaps(*shape, child, xf) != want && wrong++ < 5)
                ADD_FAILURE() << "box at " << Where(box.transform().p) << ", shape at " << Where(xf.p)
                              << ": Box2D says " << want;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Unturned, the box is placed without sinf and cosf, to the bit as with them (a -0 keeps its sign);
// its bounds are ComputeAABB's.
TEST(CastBox, PlacesItselfAsBox2DDoes) {
    for (const float radians : {0.0f, -0.0f, 0.3f, -2.5f}) {
        SCOPED_TRACE(radians);
        const CastBox box({12.5f, -3.25f}, {0.3f, 0.05f}, radians);
        const b2Rot q(radians);
        EXPECT_EQ(std::signbit(box.transform().q.s), std::signbit(q.s));
        EXPECT_EQ(box.transform().q.s, q.s);
        EXPECT_EQ(box.transform().q.c, q.c);
        b2AABB own;
        box.shape().ComputeAABB(&own, box.transform(), 0);
        EXPECT_EQ(box.bounds().lowerBound, own.lowerBound);
        EXPECT_EQ(box.bounds().upperBound, own.upperBound);
    }
}

}  // namespace
