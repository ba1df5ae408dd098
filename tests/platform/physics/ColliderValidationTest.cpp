#include "PhysicsFixture.h"
#include "platform/Log.h"

#include <functional>
#include <limits>
#include <ostream>

namespace {

using ColliderValidation = PhysicsFixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Writes one field through Describe, as the content loader does.
class FieldWriter : public PartialFieldVisitor {
public:
    FieldWriter(std::string_view name, Vec2 value) : name_(name), vec_(value), isVec_(true) {}
    FieldWriter(std::string_view name, float value) : name_(name), float_(value) {}
    void Value(std::string_view n, float& v, FieldUse) override {
        if (n == name_ && !isVec_) v = float_;
    }
    void Value(std::string_view n, Vec2& v, FieldUse) override {
        if (n == name_ && isVec_) v = vec_;
    }

private:
    std::string_view name_;
    Vec2 vec_{};
    float float_ = 0;
    bool isVec_ = false;
};

template <typename T>
void Write(T& c, FieldWriter w) {
    Fields f(w);
    c.Describe(f);
}

struct BadShape {
    const char* name;
    std::function<Collider2D*(SceneObject*)> make;  // adds the collider, fields written before it wakes
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const BadShape& c, std::ostream* os) { *os << c.name; }

std::vector<Vec2> Regular(int n) {
    std::vector<Vec2> p;
    for (int i = 0; i < n; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        p.push_back({std::cos(a), std::sin(a)});
    }
    return p;
}

class ColliderValidationBad : public PhysicsFixture, public ::testing::WithParamInterface<BadShape> {};

TEST_P(ColliderValidationBad, IsLeftOutWithOneClearErrorAndNoCrash) {
    SceneObject* holder = Object("Level", {0, 0});
    SceneObject* o = Object("Rock", {0, 0}, holder);
    o->AddComponent<Rigidbody2D>();
    LogCapture log;
    engine.BeginActivationBatch();
    Collider2D* c = GetParam().make(o);
    engine.EndActivationBatch();
    Steps(3);
    EXPECT_FALSE(c->IsInWorld());
    ASSERT_EQ(log.Count(LogLevel::Error), 1u) << GetParam().name;
    const std::string& msg = log.Lines().back().message;
    EXPECT_NE(msg.find("Level/Rock"), std::string::npos) << msg;
    EXPECT_NE(msg.find(std::string(c->TypeName())), std::string::npos) << msg;
    EXPECT_FALSE(Physics2D::OverlapPoint({0, 0}, Layers::kAllLayers));
}

INSTANTIATE_TEST_SUITE_P(
    Physics2D, ColliderValidationBad,
    ::testing::Values(BadShape{"ZeroSizeBox",
                               [](SceneObject* o) {
                                   auto* b = o->AddComponent<BoxCollider2D>();
                                   Write(*b, {"size", Vec2{0, 1}});
                                   return b;
                               }},
                      BadShape{"NaNBox",
                               [](SceneObject* o) {
                                   auto* b = o->AddComponent<BoxCollider2D>();
                                   Write(*b, {"size", Vec2{kNaN, 1}});
                                   return b;
                               }},
                      BadShape{"InfiniteOffset",
                               [](SceneObject* o) {
                                   auto* b = o->AddComponent<BoxCollider2D>();
                                   Write(*b, {"offset", Vec2{kInf, 0}});
                                   return b;
                               }},
                      BadShape{"ZeroScale",
                               [](SceneObject* o) {
                                   o->transform().SetLocalScale({0, 1, 1});
                                   return o->AddComponent<BoxCollider2D>();
                               }},
                      BadShape{"ZeroRadius",
                               [](SceneObject* o) {
                                   auto* c = o->AddComponent<CircleCollider2D>();
                                   Write(*c, {"radius", 0.0f});
                                   return c;
                               }},
                      BadShape{"PolygonOfTwo",
                               [](SceneObject* o) {
                                   auto* p = o->AddComponent<PolygonCollider2D>();
                                   p->SetPoints({{0, 0}, {1, 0}});
                                   return p;
                               }},
                      BadShape{"PolygonOfNine",
                               [](SceneObject* o) {
                                   auto* p = o->AddComponent<PolygonCollider2D>();
                                   p->SetPoints(Regular(9));
                                   return p;
                               }},
                      BadShape{"NonConvexPolygon",
                               [](SceneObject* o) {
                                   auto* p = o->AddComponent<PolygonCollider2D>();
                                   p->SetPoints({{0, 0}, {2, 0}, {1, 0.2f}, {2, 2}, {0, 2}});
                                   return p;
                               }},
                      BadShape{"StarPolygon",
                               [](SceneObject* o) {
                                   std::vector<Vec2> star;
                                   for (int i = 0; i < 5; ++i)
                                       star.push_back(Regular(5)[static_cast<std::size_t>(i * 2 % 5)]);
                                   auto* p = o->AddComponent<PolygonCollider2D>();
                                   p->SetPoints(star);
                                   return p;
                               }},
                      BadShape{"CollinearPolygon",
                               [](SceneObject* o) {
                                   auto* p = o->AddComponent<PolygonCollider2D>();
                                   p->SetPoints({{0, 0}, {1, 0}, {2, 0}});
                                   return p;
                               }},
                      BadShape{"NaNPolygon",
                               [](SceneObject* o) {
                                   auto* p = o->AddComponent<PolygonCollider2D>();
                                   p->SetPoints({{0, 0}, {1, kNaN}, {0, 1}});
                                   return p;
                               }},
                      BadShape{"EdgeOfOne",
                               [](SceneObject* o) {
                                   auto* e = o->AddComponent<EdgeCollider2D>();
                                   e->SetPoints({{0, 0}});
                                   return e;
                               }},
                      BadShape{"EdgeWithRepeatedPoint",
                               [](SceneObject* o) {
                                   auto* e = o->AddComponent<EdgeCollider2D>();
                                   e->SetPoints({{0, 0}, {1, 0}, {1, 0}, {2, 1}});
                                   return e;
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColliderValidation, GoodPolygonsInEitherWindingAndUpToEightPointsAreTaken) {
    SceneObject* o = Object("Rock", {0, 0});
    PolygonCollider2D* p = o->AddComponent<PolygonCollider2D>();
    std::vector<Vec2> clockwise = Regular(8);
    std::reverse(clockwise.begin(), clockwise.end());
    p->SetPieces({Regular(3), clockwise});
    Steps(1);
    EXPECT_TRUE(p->IsInWorld());
    EXPECT_TRUE(p->OverlapPoint({0, 0}));
    // A mirrored object (negative scale) flips the winding; still fine.
    o->transform().SetLocalScale({-1, 1, 1});
    Steps(1);
    EXPECT_TRUE(p->IsInWorld());
}

TEST_F(ColliderValidation, SettersRefuseBadValuesAndKeepTheOldOnes) {
    SceneObject* o = Object("Crate", {0, 0});
    BoxCollider2D* box = o->AddComponent<BoxCollider2D>();
    CircleCollider2D* circle = o->AddComponent<CircleCollider2D>();
    LogCapture log;
    box->SetSize({0, 1});
    box->SetSize({1, -1});
    box->SetSize({kInf, 1});
    box->SetOffset({kNaN, 0});
    box->SetFriction(-1);
    box->SetBounciness(kNaN);
    circle->SetRadius(0);
    EXPECT_EQ(log.Count(LogLevel::Error), 7u);
    EXPECT_EQ(box->size(), Vec2(1, 1));
    EXPECT_EQ(circle->radius(), 0.5f);
    Steps(1);
    EXPECT_TRUE(box->IsInWorld());
    EXPECT_TRUE(circle->IsInWorld());
}

TEST_F(ColliderValidation, ARefusedShapeComesInOnceFixed) {
    SceneObject* o = Object("Rock", {0, 0});
    PolygonCollider2D* p = o->AddComponent<PolygonCollider2D>();
    LogCapture log;
    p->SetPoints({{0, 0}, {1, 0}});
    Steps(2);
    EXPECT_FALSE(p->IsInWorld());
    p->SetPoints({{0, 0}, {1, 0}, {0, 1}});
    Steps(1);
    EXPECT_TRUE(p->IsInWorld());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(ColliderValidation, NonFiniteTransformsNeverReachBox2D) {
    SceneObject* o = Crate("Crate", {0, 0});
    Steps(1);
    LogCapture log;
    o->transform().SetPosition({kNaN, 0, 0});
    Steps(3);
    EXPECT_GE(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(Mathf::IsFinite(Body(o).position()));
    o->transform().SetPosition({1, 1, 0});
    Steps(1);
    EXPECT_NEAR(Body(o).position().x, 1, 1e-4f);
}

}  // namespace
