// Floating scenery: each movement kind's path, the random settings and phase, local and world space.
#include "EngineFixture.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "world/FloatingSprite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

using Kind = FloatingSprite::MovementType;

// Creates a floater at the local position `at`. The call to `set` falls inside the activation
// batch, so its settings are in place before the component becomes active and takes its start
// position or draws random values.
FloatingSprite* Floater(EngineFixture& f, Vec3 at, const std::function<void(FloatingSprite&)>& set,
                        Transform* parent = nullptr) {
    f.engine.BeginActivationBatch();
    SceneObject* o = f.scene.CreateObject("Floater", parent);
    o->transform().SetLocalPosition(at);
    FloatingSprite* s = o->AddComponent<FloatingSprite>();
    set(*s);
    f.engine.EndActivationBatch();
    return s;
}

// Turns off all three random choices, so a floater's path depends only on its kind, its settings
// and the time. Distance, radius and speed keep their defaults unless the caller changes them
// afterwards.
void Fixed(FloatingSprite& s, Kind kind) {
    s.randomizeMovementType = false;
    s.randomizeMovementSettings = false;
    s.randomizeAnimationOffset = false;
    s.movementType = kind;
}

TEST(FloatingSprite, EachKindTracesItsPath) {
    // distance 0.5, radius 0.5, speed 2: a = 2 t. Offsets from the start at a = pi/2 and a = pi.
    const float q = kPi / 4;  // t at which a = pi/2
    // At t = pi/4, a = 2 * pi/4 = pi/2 and the sine is 1, so UpDown stands 0.5 above its start. A
    // circle is centred on the start and begins to its right, at (0.5, 0), not on the start
    // itself. Kind 7 is outside the enum and must leave the floater at its start.
    const std::tuple<Kind, float, Vec2> cases[] = {
        {Kind::UpDown, q, {0, 0.5f}},      {Kind::DownUp, q, {0, -0.5f}},     {Kind::LeftRight, q, {0.5f, 0}},
        {Kind::RightLeft, q, {-0.5f, 0}},  {Kind::Circle, 0, {0.5f, 0}},      {Kind::Circle, q, {0, 0.5f}},
        {Kind::Circle, 2 * q, {-0.5f, 0}}, {static_cast<Kind>(7), q, {0, 0}},
    };
    for (auto [kind, t, want] : cases) {
        EngineFixture f;
        FloatingSprite* s = Floater(f, {1, 2, 3}, [kind = kind](FloatingSprite& x) { Fixed(x, kind); });
        // The first frame lets the component take its start position, from which PositionAt
        // measures.
        f.Frames(1);
        const Vec3 p = s->PositionAt(t);
        EXPECT_NEAR(p.x, 1 + want.x, 1e-5f) << static_cast<int>(kind) << " t " << t;
        EXPECT_NEAR(p.y, 2 + want.y, 1e-5f) << static_cast<int>(kind) << " t " << t;
        EXPECT_EQ(p.z, 3);
    }
}

// A circle around the origin stays 0.5 from its centre at every moment, so the radius can be
// checked on each frame whatever the time.
TEST(FloatingSprite, FollowsItsPathFrameByFrameOnGameTime) {
    EngineFixture f;
    FloatingSprite* s = Floater(f, {0, 0, 0}, [](FloatingSprite& x) { Fixed(x, Kind::Circle); });
    for (int i = 0; i < 90; ++i) {
        f.Frames(1);
        const Vec3 p = s->transform().localPosition();
        EXPECT_EQ(p, s->PositionAt(Time::time()));
        EXPECT_NEAR(p.xy().Length(), 0.5f, 1e-4f);
    }
    // Paused: it stands still.
    const Vec3 held = s->transform().localPosition();
    Time::SetTimeScale(0);
    f.Frames(1);
    // Read after one paused frame, so that the count covers only frames in which the time stood
    // still before and after.
    const std::uint32_t version = s->transform().version();
    f.Frames(10);
    EXPECT_EQ(s->transform().localPosition(), held);
    EXPECT_EQ(s->transform().version(), version) << "standing still is no change";
    // The time scale is set through a static call, not on this fixture, so it is put back for
    // whatever runs next.
    Time::SetTimeScale(1);
}

// UpDown changes only y, so x shows the effect of the parent alone.
TEST(FloatingSprite, WorksInWorldOrLocalSpace) {
    EngineFixture f;
    SceneObject* parent = f.scene.CreateObject("Parent");
    parent->transform().SetPosition({10, 0, 0});
    FloatingSprite* local = Floater(
        f, {1, 0, 0}, [](FloatingSprite& x) { Fixed(x, Kind::UpDown); }, &parent->transform());
    FloatingSprite* world = Floater(
        f, {1, 0, 0},
        [](FloatingSprite& x) {
            Fixed(x, Kind::UpDown);
            x.useLocalPosition = false;
        },
        &parent->transform());
    // Both must take their start before the parent moves: local 1, world 10 + 1 = 11.
    f.Frames(1);
    EXPECT_EQ(local->StartPosition(), (Vec3{1, 0, 0}));
    EXPECT_EQ(world->StartPosition(), (Vec3{11, 0, 0}));
    // This carries both children along; on the next frame the world one writes its own place, 11,
    // back, while the local one ends at 20 + 1 = 21.
    parent->transform().SetPosition({20, 0, 0});
    f.Frames(1);
    // The local one rides with its parent; the world one keeps its place in the world.
    EXPECT_NEAR(local->transform().position().x, 21, 1e-4f);
    EXPECT_NEAR(world->transform().position().x, 11, 1e-4f);
}

// The empty setter leaves the random choices at their defaults, and the fixed seed makes the forty
// draws repeatable.
TEST(FloatingSprite, RandomCopiesDifferWithinTheirBounds) {
    Random::Seed(7);
    EngineFixture f;
    std::vector<FloatingSprite*> copies;
    for (int i = 0; i < 40; ++i) copies.push_back(Floater(f, {0, 0, 0}, [](FloatingSprite&) {}));
    f.Frames(1);
    std::set<int> kinds;
    std::set<float> offsets, distances;
    for (FloatingSprite* s : copies) {
        kinds.insert(static_cast<int>(s->movementType));
        offsets.insert(s->RandomTimeOffset());
        distances.insert(s->distance);
        EXPECT_GE(s->distance, 0.2f);
        EXPECT_LE(s->distance, 0.7f);
        EXPECT_GE(s->speed, 1);
        EXPECT_LE(s->speed, 3);
        EXPECT_GE(s->circleRadius, 0.2f);
        EXPECT_LE(s->circleRadius, 0.7f);
        EXPECT_GE(s->RandomTimeOffset(), 0);
        EXPECT_LE(s->RandomTimeOffset(), 100);
    }
    EXPECT_EQ(kinds.size(), 5u);  // every kind turns up among forty
    // The bound is below forty, so a few equal draws are allowed.
    EXPECT_GT(offsets.size(), 30u);
    EXPECT_GT(distances.size(), 30u);
}

// With equal starts and no phase, both compute the same position from the same time, so the
// comparison can be exact.
TEST(FloatingSprite, SameSettingsWithoutRandomPhaseMoveInStep) {
    EngineFixture f;
    auto set = [](FloatingSprite& x) {
        Fixed(x, Kind::LeftRight);
        x.distance = 0.3f;
        x.speed = 1.7f;
    };
    FloatingSprite* a = Floater(f, {0, 0, 0}, set);
    FloatingSprite* b = Floater(f, {0, 0, 0}, set);
    for (int i = 0; i < 30; ++i) {
        f.Frames(1);
        EXPECT_EQ(a->transform().localPosition(), b->transform().localPosition());
    }
    EXPECT_EQ(a->RandomTimeOffset(), 0);
}

}  // namespace
