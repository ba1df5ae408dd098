#include "PhysicsFixture.h"
#include "platform/Log.h"

#include <cmath>
#include <ostream>

namespace {

using Physics2DQuery = PhysicsFixture;

constexpr int kGroundLayer = 8;

TEST_F(Physics2DQuery, BoxCastDownHitsFlatGroundAtTheGap) {
    SceneObject* ground = Ground("Ground", {0, -0.5f}, {20, 1});  // top at y = 0
    ground->SetLayer(kGroundLayer);
    struct Case {
        Vec2 origin;
        Vec2 size;
        float distance;
        LayerMask mask;
        bool hits;
        float hitDistance;
    };
    const Case cases[] = {
        {{0, 5}, {1, 0.5f}, 10, LayerMask::Of(kGroundLayer), true, 4.75f},
        {{3, 2}, {0.4f, 0.2f}, 10, Layers::kDefaultRaycastLayers, true, 1.9f},
        {{0, 5}, {1, 0.5f}, 4, LayerMask::Of(kGroundLayer), false, 0},       // too short
        {{0, 5}, {1, 0.5f}, 10, LayerMask::Of(kGroundLayer + 1), false, 0},  // ground not in the mask
        {{0, 0.1f}, {1, 0.5f}, 0, LayerMask::Of(kGroundLayer), true, 0},     // overlap test
        {{0, 0.1f}, {1, 0.5f}, 3, LayerMask::Of(kGroundLayer), true, 0},     // starts inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "origin (" << c.origin.x << ", " << c.origin.y << ") distance " << c.distance);
        const RaycastHit2D hit = Physics2D::BoxCast(c.origin, c.size, 0, {0, -1}, c.distance, c.mask);
        ASSERT_EQ(static_cast<bool>(hit), c.hits);
        if (!c.hits) continue;
        EXPECT_EQ(hit.collider, ground->GetComponent<BoxCollider2D>());
        EXPECT_NEAR(hit.distance, c.hitDistance, 2e-3f);
        if (c.hitDistance > 0) {
            EXPECT_NEAR(hit.point.y, 0, 2e-3f);
            EXPECT_NEAR(hit.normal.x, 0, 1e-4f);
            EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
            EXPECT_NEAR(hit.fraction, c.hitDistance / c.distance, 0.01f);
        }
        EXPECT_EQ(hit.transform(), &ground->transform());
        EXPECT_EQ(hit.rigidbody(), nullptr);
    }
}

TEST_F(Physics2DQuery, BoxCastReturnsTheNearestOfSeveralAndTurnsWithItsAngle) {
    Ground("Far", {0, -5.5f}, {20, 1});
    SceneObject* near = Ground("Near", {0, -2.5f}, {20, 1});  // top at -2
    RaycastHit2D hit = Physics2D::BoxCast({0, 0}, {1, 1}, 0, {0, -1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit.collider->gameObject(), near);
    EXPECT_NEAR(hit.distance, 1.5f, 2e-3f);
    // Turned by 45 degrees, the box reaches down by half its diagonal.
    hit = Physics2D::BoxCast({0, 0}, {1, 1}, 45, {0, -1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, 2 - std::sqrt(0.5f), 2e-3f);
    // Onto a round top and onto terrain.
    Object("Boulder", {10, -0.5f})->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    Object("Terrain", {20, 0})->AddComponent<EdgeCollider2D>()->SetPoints({{-5, 0}, {5, 0}});
    hit = Physics2D::BoxCast({10, 2}, {0.2f, 0.2f}, 0, {0, -1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, 1.9f, 2e-3f);
    hit = Physics2D::BoxCast({20, 2}, {0.2f, 0.2f}, 0, {0, -1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, 1.9f, 2e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
}

struct SlopeCase {
    const char* name;
    bool edge;  // an edge collider, else a box turned by the slope angle
    Vec2 rayOrigin;
    Vec2 rayDirection;
    Vec2 normal;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const SlopeCase& c, std::ostream* os) { *os << c.name; }

class Physics2DSlope : public PhysicsFixture, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(Physics2DSlope, RaycastReturnsTheSlopesNormal) {
    const SlopeCase c = GetParam();
    const float angle = 30;
    const float t = std::tan(angle * kDeg2Rad);
    SceneObject* slope = Object("Slope", {0, 0});
    if (c.edge) {
        slope->AddComponent<EdgeCollider2D>()->SetPoints({{-10, -10 * t}, {10, 10 * t}});
    } else {
        // A thick slab whose top face is the slope through the origin.
        slope->transform().SetRotation(angle);
        BoxCollider2D* box = slope->AddComponent<BoxCollider2D>();
        box->SetSize({20, 2});
        box->SetOffset({0, -1});
    }
    const RaycastHit2D hit = Physics2D::Raycast(c.rayOrigin, c.rayDirection, 50);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
    // The point lies on the slope, at the distance travelled.
    EXPECT_NEAR(hit.point.y, hit.point.x * t, 1e-3f);
    EXPECT_NEAR(Vec2::Distance(hit.point, c.rayOrigin), hit.distance, 1e-3f);
}

const float kS = 0.5f, kC = std::sqrt(3.0f) / 2;
INSTANTIATE_TEST_SUITE_P(
    Physics2D, Physics2DSlope,
    ::testing::Values(SlopeCase{"EdgeFromAbove", true, {2, 10}, {0, -1}, {-kS, kC}},
                      SlopeCase{
                          "EdgeFromBelow", true, {2, -10}, {0, 1}, {kS, -kC}},  // edges collide both ways
                      SlopeCase{"EdgeSideways", true, {-8, 3}, {1, 0}, {-kS, kC}},
                      SlopeCase{"BoxFromAbove", false, {2, 10}, {0, -1}, {-kS, kC}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics2DQuery, RayStartingInsideAColliderHitsItAtDistanceZero) {
    SceneObject* box = Ground("Box", {0, 0}, {2, 2});
    Ground("Beyond", {5, 0}, {1, 1});
    const RaycastHit2D hit = Physics2D::Raycast({0.5f, 0.5f}, {1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit.collider->gameObject(), box);
    EXPECT_EQ(hit.distance, 0);
    EXPECT_EQ(hit.point, Vec2(0.5f, 0.5f));
    EXPECT_EQ(hit.normal, Vec2(-1, 0));
    // From outside, the nearest face.
    const RaycastHit2D outside = Physics2D::Raycast({-5, 0}, {1, 0}, 10);
    ASSERT_TRUE(outside);
    EXPECT_EQ(&outside.collider->gameObject(), box);
    EXPECT_NEAR(outside.distance, 4, 1e-4f);
    EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {1, 0}, 3));  // stops short
}

// A cast that starts inside one shape and crosses others: the one holding the start wins at distance
// 0, found however the nearer hits on the way shorten the ray; a shape the mask or the trigger
// setting leaves out does not hold it, and then the nearest shape on the way counts.
TEST_F(Physics2DQuery, CastsStartingInsideAShapeFindItWhateverLiesOnTheWay) {
    constexpr int kHiddenLayer = 9;
    struct Case {
        const char* name;
        bool holderHidden;   // the shape holding the start is on a layer the cast leaves out
        bool holderTrigger;  // ... or a trigger, with queries not hitting triggers
        bool twoHolders;     // a second holder, switched on later
        const char* expect;  // the object hit
        float distance;
    };
    const Case cases[] = {
        {"plain", false, false, false, "Holder", 0},
        {"two holders", false, false, true, "Holder", 0},
        {"holder left out by the mask", true, false, false, "Near", 1.25f},
        {"holder a trigger", false, true, false, "Near", 1.25f},
    };
    const LayerMask mask = LayerMask::Of(0);
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 100;
        Physics2D::SetQueriesHitTriggers(!c.holderTrigger);
        // Shapes on the way, nearer and farther, and terrain crossing the path, before and after the
        // holder in the broad phase.
        Ground("Near", {x + 1.5f, 0}, {0.5f, 0.5f});
        Object("Terrain", {x, 0})
            ->AddComponent<EdgeCollider2D>()
            ->SetPoints({{1.5f, -3}, {3.5f, 3}, {6, -3}});
        SceneObject* holder = Ground("Holder", {x, 0}, {8, 8});
        if (c.holderHidden) holder->SetLayer(kHiddenLayer);
        holder->GetComponent<BoxCollider2D>()->SetTrigger(c.holderTrigger);
        Ground("Ahead", {x + 2, 0.2f}, {0.5f, 0.5f});
        if (c.twoHolders) Ground("Second", {x, 0}, {6, 6});
        Ground("Far", {x + 3, 0}, {0.5f, 0.5f});
        const Vec2 start{x, 0};
        const RaycastHit2D ray = Physics2D::Raycast(start, {1, 0}, 10, mask);
        const RaycastHit2D box = Physics2D::BoxCast(start, {0.1f, 0.1f}, 0, {1, 0}, 10, mask);
        for (const RaycastHit2D* hit : {&ray, &box}) {
            ASSERT_TRUE(*hit);
            EXPECT_EQ(hit->collider->gameObject().name, c.expect);
        }
        EXPECT_EQ(ray.distance, c.distance);
        EXPECT_NEAR(box.distance, c.distance > 0 ? c.distance - 0.05f : 0, 2e-3f);
        // Short of the shapes on the way, only the holder.
        const RaycastHit2D shortRay = Physics2D::Raycast(start, {1, 0}, 1, mask);
        EXPECT_EQ(static_cast<bool>(shortRay), c.distance == 0);
    }
}

// A box cast of no length is an overlap test. Shapes count as touching within their skins (Box2D
// rounds polygons and edges by 0.01 m, the cast box too; a circle is exactly round), also where their
// broad-phase boxes overlap by far more; of several that overlap, the collider switched on first is
// hit, whatever lies nearer or was switched on later.
TEST_F(Physics2DQuery, BoxOverlapCountsSkinsAndTakesTheFirstSwitchedOn) {
    enum class Shape { Box, TurnedBox, Edge, Circle };
    struct Case {
        const char* name;
        Shape shape;
        float gap;  // from the cast box's bottom down to the shape's top
        bool hits;
    };
    const Case cases[] = {
        {"box within both skins", Shape::Box, 0.015f, true},
        {"box beyond both skins", Shape::Box, 0.025f, false},
        {"box well apart", Shape::Box, 0.08f, false},
        {"turned box's corner within both skins", Shape::TurnedBox, 0.015f, true},
        {"turned box's corner beyond both skins", Shape::TurnedBox, 0.025f, false},
        {"edge within both skins", Shape::Edge, 0.015f, true},
        {"edge beyond both skins", Shape::Edge, 0.025f, false},
        {"circle within the box's skin", Shape::Circle, 0.005f, true},
        {"circle beyond the box's skin", Shape::Circle, 0.015f, false},
    };
    const Vec2 castSize{0.6f, 0.1f};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 10;
        SceneObject* o = nullptr;
        switch (c.shape) {
            case Shape::Box: o = Ground("Shape", {x, -0.5f}, {1, 1}); break;
            case Shape::TurnedBox:
                o = Ground("Shape", {x, -std::sqrt(0.5f)}, {1, 1});
                o->transform().SetRotation(45);
                break;
            case Shape::Edge:
                o = Object("Shape", {x, 0});
                o->AddComponent<EdgeCollider2D>()->SetPoints({{-2, 0}, {2, 0}});
                break;
            case Shape::Circle:
                o = Object("Shape", {x, -0.5f});
                o->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
                break;
        }
        const Vec2 origin{x, c.gap + castSize.y / 2};
        const RaycastHit2D hit = Physics2D::BoxCast(origin, castSize, 0, {0, -1}, 0);
        ASSERT_EQ(static_cast<bool>(hit), c.hits);
        if (!c.hits) continue;
        EXPECT_EQ(&hit.collider->gameObject(), o);
        EXPECT_EQ(hit.distance, 0);
        EXPECT_EQ(hit.point, origin);
        // A longer cast starting there hits the same, at 0.
        const RaycastHit2D longer = Physics2D::BoxCast(origin, castSize, 0, {0, -1}, 5);
        EXPECT_EQ(longer.collider, hit.collider);
        EXPECT_EQ(longer.distance, 0);
    }

    // Of several holding the start the first switched on wins, though one switched on before it
    // lies close by (its broad-phase box overlapping) and others after it are larger or nearer.
    Ground("Close", {100, 0.6f}, {1, 1});  // 0.05 above the cast box
    SceneObject* first = Ground("First", {100, -2}, {1, 4.1f});
    Ground("Larger", {100, 0}, {3, 3});
    Object("Nearer", {100, 0})->AddComponent<EdgeCollider2D>()->SetPoints({{-1, 0}, {1, 0}});
    for (float distance : {0.0f, 2.0f}) {
        const RaycastHit2D hit = Physics2D::BoxCast({100, 0}, castSize, 0, {0, -1}, distance);
        ASSERT_TRUE(hit);
        EXPECT_EQ(&hit.collider->gameObject(), first) << hit.collider->gameObject().name;
    }
    // Switched off and on again it keeps its place.
    first->GetComponent<BoxCollider2D>()->SetEnabled(false);
    EXPECT_EQ(Physics2D::BoxCast({100, 0}, castSize, 0, {0, -1}, 0).collider->gameObject().name, "Larger");
    first->GetComponent<BoxCollider2D>()->SetEnabled(true);
    EXPECT_EQ(&Physics2D::BoxCast({100, 0}, castSize, 0, {0, -1}, 0).collider->gameObject(), first);
}

TEST_F(Physics2DQuery, CircleOverlapReturnsEveryColliderOnceInAStableOrder) {
    // One object with two colliders, a body with a child collider, and one out of reach.
    SceneObject* pair = Object("Pair", {0, 0});
    BoxCollider2D* left = pair->AddComponent<BoxCollider2D>();
    left->SetOffset({-0.6f, 0});
    CircleCollider2D* right = pair->AddComponent<CircleCollider2D>();
    right->SetOffset({0.6f, 0});
    SceneObject* far = Ground("Far", {10, 0}, {1, 1});
    SceneObject* terrain = Object("Terrain", {0, -1});
    terrain->AddComponent<EdgeCollider2D>()->SetPoints({{-5, 0}, {-1, 0}, {0, 0.1f}, {1, 0}, {5, 0}});

    std::vector<Collider2D*> found = Physics2D::OverlapCircleAll({0, 0}, 1.5f);
    EXPECT_EQ(found, (std::vector<Collider2D*>{left, right, terrain->GetComponent<EdgeCollider2D>()}));
    found = Physics2D::OverlapCircleAll({0, 0.5f}, 1.0f);
    EXPECT_EQ(found, (std::vector<Collider2D*>{left, right}));
    EXPECT_TRUE(Physics2D::OverlapCircleAll({5, 5}, 0.5f).empty());
    (void)far;
    // The allocation-free form reuses the caller's vector.
    std::vector<Collider2D*> reuse{nullptr, nullptr, nullptr};
    EXPECT_EQ(Physics2D::OverlapCircle({10, 0}, 0.2f, Layers::kAllLayers, reuse), 1);
    EXPECT_EQ(reuse.size(), 1u);
}

TEST_F(Physics2DQuery, MasksIgnoreRaycastLayerAndTriggerSetting) {
    SceneObject* hidden = Ground("Hidden", {0, 0}, {1, 1});
    hidden->SetLayer(Layers::kIgnoreRaycast);
    SceneObject* trigger = Ground("Trigger", {3, 0}, {1, 1});
    trigger->GetComponent<BoxCollider2D>()->SetTrigger(true);

    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, -1}, 10));
    EXPECT_FALSE(Physics2D::BoxCast({0, 5}, {0.5f, 0.5f}, 0, {0, -1}, 10));
    EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, 0.2f).empty());
    EXPECT_TRUE(Physics2D::Raycast({0, 5}, {0, -1}, 10, Layers::kAllLayers));
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, Layers::kAllLayers), hidden->GetComponent<BoxCollider2D>());

    EXPECT_TRUE(Physics2D::Raycast({3, 5}, {0, -1}, 10));  // triggers count by default
    EXPECT_EQ(Physics2D::OverlapCircleAll({3, 0}, 0.2f).size(), 1u);
    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_FALSE(Physics2D::Raycast({3, 5}, {0, -1}, 10));
    EXPECT_FALSE(Physics2D::BoxCast({3, 0}, {0.5f, 0.5f}, 0, {0, -1}, 0));
    EXPECT_TRUE(Physics2D::OverlapCircleAll({3, 0}, 0.2f).empty());
}

TEST_F(Physics2DQuery, QueriesSeeCollidersAsSoonAsTheyAreOnAndNotOnceOff) {
    SceneObject* box = Ground("Box", {0, 0}, {1, 1});
    EXPECT_TRUE(Physics2D::Raycast({-5, 0}, {1, 0}, 10));  // before any step
    box->GetComponent<BoxCollider2D>()->SetEnabled(false);
    EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {1, 0}, 10));
    box->GetComponent<BoxCollider2D>()->SetEnabled(true);
    box->SetActive(false);
    EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {1, 0}, 10));
    box->SetActive(true);
    EXPECT_TRUE(Physics2D::Raycast({-5, 0}, {1, 0}, 10));
    // An unsimulated body's colliders are out of the world too.
    SceneObject* crate = Crate("Crate", {0, 5});
    Body(crate).SetSimulated(false);
    EXPECT_FALSE(Physics2D::OverlapPoint({0, 5}));
    Body(crate).SetSimulated(true);
    EXPECT_TRUE(Physics2D::OverlapPoint({0, 5}));
}

// Queries look shapes up in a grid of their own, kept apart for static and moving shapes: each way
// the world's shapes change is seen by the next query (moves of transforms once the step picked them
// up, everything else at once).
TEST_F(Physics2DQuery, QueriesSeeEveryChangeToTheShapes) {
    using Change = void (*)(PhysicsFixture & f, SceneObject * o);
    struct Case {
        const char* name;
        Change change;
        bool remains;
        Vec2 now;   // inside the shape after the change (when it remains)
        Vec2 gone;  // inside it before, not after
    };
    const Case cases[] = {
        {"static moved",
         [](PhysicsFixture& f, SceneObject* o) {
             o->transform().SetPosition({0, 5, 0});
             f.Steps(1);
         },
         true,
         {0, 5},
         {0, 0}},
        {"static turned",
         [](PhysicsFixture& f, SceneObject* o) {
             o->transform().SetRotation(90);
             f.Steps(1);
         },
         true,
         {0, 1.5f},
         {1.5f, 0}},
        {"static resized",
         [](PhysicsFixture&, SceneObject* o) {
             o->GetComponent<BoxCollider2D>()->SetSize({6, 0.2f});
         },
         true,
         {2.5f, 0},
         {0, 0.2f}},
        {"made a static body and moved",
         [](PhysicsFixture& f, SceneObject* o) {
             o->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
             EXPECT_TRUE(Physics2D::OverlapPoint({0, 0}));
             o->transform().SetPosition({0, 5, 0});
             f.Steps(1);
         },
         true,
         {0, 5},
         {0, 0}},
        {"static body made dynamic falls",
         [](PhysicsFixture& f, SceneObject* o) {
             o->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
             f.Steps(1);
             EXPECT_TRUE(Physics2D::OverlapPoint({0, 0}));
             Body(o).SetBodyType(RigidbodyType2D::Dynamic);
             f.Steps(25);
         },
         true,
         {0, -1.2f},
         {0, 0}},
        {"under a body that falls",
         [](PhysicsFixture& f, SceneObject* o) {
             o->AddComponent<Rigidbody2D>();
             f.Steps(25);  // about 1.3 m down
         },
         true,
         {0, -1.2f},
         {0, 0}},
        {"falls, then made static and moved",
         [](PhysicsFixture& f, SceneObject* o) {
             o->AddComponent<Rigidbody2D>();
             f.Steps(25);
             Body(o).SetBodyType(RigidbodyType2D::Static);
             o->transform().SetPosition({0, 5, 0});
             f.Steps(1);
         },
         true,
         {0, 5},
         {0, -1.2f}},
        {"switched off",
         [](PhysicsFixture&, SceneObject* o) { o->GetComponent<BoxCollider2D>()->SetEnabled(false); },
         false,
         {},
         {0, 0}},
        {"body unsimulated",
         [](PhysicsFixture& f, SceneObject* o) {
             o->AddComponent<Rigidbody2D>()->SetGravityScale(0);
             f.Steps(1);
             Body(o).SetSimulated(false);
         },
         false,
         {},
         {0, 0}},
        {"destroyed",
         [](PhysicsFixture& f, SceneObject* o) { f.scene.DestroyImmediate(o); },
         false,
         {},
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 4 x 0.5 plank at the origin, seen by queries before the change.
        SceneObject* o = Ground("Plank", {0, 0}, {4, 0.5f});
        ASSERT_EQ(Physics2D::OverlapPoint({1.5f, 0}), o->GetComponent<BoxCollider2D>());
        ASSERT_TRUE(Physics2D::Raycast({-10, 0}, {1, 0}, 20));
        c.change(*this, o);
        EXPECT_EQ(Physics2D::OverlapPoint(c.gone), nullptr);
        EXPECT_FALSE(Physics2D::BoxCast(c.gone, {0.1f, 0.1f}, 0, {0, -1}, 0));
        EXPECT_TRUE(Physics2D::OverlapCircleAll(c.gone, 0.05f).empty());
        EXPECT_FALSE(Physics2D::Raycast(c.gone + Vec2{0, 0.05f}, {0, -1}, 0.1f));
        if (!c.remains) continue;
        Collider2D* plank = o->GetComponent<BoxCollider2D>();
        EXPECT_EQ(Physics2D::OverlapPoint(c.now), plank);
        EXPECT_EQ(Physics2D::Raycast(c.now + Vec2{-10, 0}, {1, 0}, 20).collider, plank);
        EXPECT_EQ(Physics2D::BoxCast(c.now, {0.1f, 0.1f}, 0, {0, -1}, 0).collider, plank);
        EXPECT_EQ(Physics2D::OverlapCircleAll(c.now, 0.05f).size(), 1u);
        scene.DestroyImmediate(o);
    }
}

// A long edge crosses many of the grid's columns: found once wherever a query meets it, and the
// nearest of several along a ray as long as the level, from beyond either end of the shapes.
TEST_F(Physics2DQuery, LongShapesAndLongRaysFindTheNearest) {
    SceneObject* ground = Object("Ground", {0, 0});
    ground->AddComponent<EdgeCollider2D>()->SetPoints({{-200, 0}, {200, 0}});
    for (float x : {-150.0f, -50.5f, 0.0f, 77.25f, 199.0f}) {
        SCOPED_TRACE(x);
        const RaycastHit2D down = Physics2D::Raycast({x, 3}, {0, -1}, 10);
        ASSERT_TRUE(down);
        EXPECT_EQ(&down.collider->gameObject(), ground);
        EXPECT_NEAR(down.distance, 3, 1e-4f);
        EXPECT_EQ(Physics2D::OverlapCircleAll({x, 0}, 30).size(), 1u);
    }
    Ground("Left", {-100, 1}, {1, 1});
    Ground("Right", {120, 1}, {1, 1});
    Crate("Mover", {250, 1})->GetComponent<Rigidbody2D>()->SetGravityScale(0);  // beyond the edge's end
    const RaycastHit2D right = Physics2D::Raycast({-500, 1}, {1, 0}, 1000);
    ASSERT_TRUE(right);
    EXPECT_EQ(right.collider->gameObject().name, "Left");
    EXPECT_NEAR(right.distance, 399.5f, 1e-3f);
    const RaycastHit2D left = Physics2D::Raycast({500, 1}, {-1, 0}, 1000);
    ASSERT_TRUE(left);
    EXPECT_EQ(left.collider->gameObject().name, "Mover");
    // Past every static shape only the moving one is there.
    EXPECT_EQ(Physics2D::OverlapPoint({250, 1})->gameObject().name, "Mover");
    EXPECT_EQ(Physics2D::Raycast({300, 1}, {1, 0}, 100).collider, nullptr);
}

TEST_F(Physics2DQuery, BadQueryInputIsReportedAndFindsNothing) {
    Ground("Box", {0, 0}, {1, 1});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LogCapture log;
    EXPECT_FALSE(Physics2D::BoxCast({0, 5}, {0, 1}, 0, {0, -1}, 10));
    EXPECT_FALSE(Physics2D::BoxCast({nan, 5}, {1, 1}, 0, {0, -1}, 10));
    EXPECT_FALSE(Physics2D::BoxCast({0, 5}, {1, 1}, 0, {0, -1}, -1));
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, 0}, 10));
    EXPECT_FALSE(Physics2D::Raycast({0, 5}, {0, nan}, 10));
    EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, -1).empty());
    EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, nan).empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 7u);
    // An infinite distance is a ray without end.
    EXPECT_TRUE(Physics2D::Raycast({0, 5000}, {0, -1}));
}

}  // namespace
