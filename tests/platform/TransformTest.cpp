#include "EngineFixture.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class Transforms : public ::testing::Test, public EngineFixture {};

TEST_F(Transforms, WorldValuesFollowTheParentChain) {
    SceneObject* p = scene.CreateObject("P");
    p->transform().SetLocalPosition({10, 0, 0});
    p->transform().SetLocalRotation(90);
    p->transform().SetLocalScale({2, 2, 1});
    SceneObject* c = scene.CreateObject("C", &p->transform());
    c->transform().SetLocalPosition({1, 0, 0});
    c->transform().SetLocalRotation(45);
    ExpectNear(c->transform().position(), {10, 2, 0});
    EXPECT_NEAR(c->transform().rotation(), 135, 1e-4f);
    ExpectNear(c->transform().lossyScale(), {2, 2, 1});

    c->transform().SetPosition({7, 5, 0});
    ExpectNear(c->transform().position(), {7, 5, 0});
    ExpectNear(c->transform().localPosition(), {2.5f, 1.5f, 0});
    c->transform().SetRotation(0);
    EXPECT_NEAR(c->transform().localRotation(), -90, 1e-4f);
}

TEST_F(Transforms, ReparentingKeepsWorldPoseOrLocalWhenAsked) {
    SceneObject* p = scene.CreateObject("P");
    p->transform().SetLocalPosition({3, 4, 0});
    p->transform().SetLocalRotation(30);
    SceneObject* c = scene.CreateObject("C");
    c->transform().SetLocalPosition({1, 1, 0});
    c->transform().SetParent(&p->transform());
    ExpectNear(c->transform().position(), {1, 1, 0});
    EXPECT_NEAR(c->transform().rotation(), 0, 1e-4f);
    c->transform().SetParent(nullptr, false);
    ExpectNear(c->transform().position(), c->transform().localPosition());

    // A cycle is refused.
    LogCapture log;
    p->transform().SetParent(&c->transform());
    c->transform().SetParent(&p->transform());
    p->transform().SetParent(&c->transform());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(Transforms, SettingADirectionTurnsTheZAngleAndZeroLeavesIt) {
    struct Case {
        Vec2 dir;
        bool up;
        float expected;
    };
    const Case cases[] = {
        {{0, 1}, false, 90}, {{-1, 0}, false, 180}, {{1, 1}, false, 45},
        {{1, 0}, true, -90}, {{0, -1}, true, 180},  {{-1, 0}, true, 0 + 90},
    };
    for (const Case& c : cases) {
        SceneObject* o = scene.CreateObject("O");
        o->transform().SetRotation(12);
        if (c.up) o->transform().SetUp(c.dir);
        else o->transform().SetRight(c.dir);
        float r = o->transform().rotation();
        EXPECT_NEAR(Mathf::DeltaAngle(r, c.expected), 0, 1e-3f) << c.dir.x << "," << c.dir.y;
        Vec2 axis = c.up ? o->transform().up() : o->transform().right();
        Vec2 want = c.dir.Normalized();
        EXPECT_NEAR(axis.x, want.x, 1e-4f);
        EXPECT_NEAR(axis.y, want.y, 1e-4f);
        o->transform().SetUp({0, 0});
        o->transform().SetRight({0, 0});
        EXPECT_NEAR(o->transform().rotation(), r, 1e-5f);
    }
}

TEST_F(Transforms, InverseTransformPointUndoesTransformPoint) {
    SceneObject* p = scene.CreateObject("P");
    p->transform().SetLocalPosition({-2, 5, 1});
    p->transform().SetLocalRotation(-70);
    p->transform().SetLocalScale({-1, 3, 1});
    for (Vec3 v : {Vec3{0, 0, 0}, Vec3{1, 2, 0}, Vec3{-3.5f, 0.25f, 2}}) {
        ExpectNear(p->transform().InverseTransformPoint(p->transform().TransformPoint(v)), v);
    }
}

}  // namespace
