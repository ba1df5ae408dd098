// What the engine's physics layer costs over Box2D itself: the same world (a rider-sized body pushed
// along, an edge terrain of 500 points, boxes falling, tumbling and coming to rest on it) stepped
// 1000 times through the engine (FixedUpdate, transform sync, contact delivery, Box2D step) and as a
// raw Box2D world built identically, in the same run. Three worlds: 300 boxes while they fall,
// the same once they sleep, and 1,000 boxes. Worlds that end apart fail the group: the ratio would
// compare unlike runs.
#include "Bench.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/BodyMass.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kSteps = 1000;
constexpr int kTerrainPoints = 500;
constexpr float kStep = 0.02f;
constexpr float kBoxSize = 0.6f;
const Vec2 kRiderSize{1.5f, 1.2f};
const Vec2 kRiderPush{6, 0};

float TerrainHeight(float x) { return 1.5f * std::sin(x * 0.15f) + 0.5f * std::sin(x * 0.53f); }

std::vector<Vec2> TerrainPoints() {
    std::vector<Vec2> points;
    for (int i = 0; i < kTerrainPoints; ++i) {
        const float x = -125.0f + 250.0f * static_cast<float>(i) / (kTerrainPoints - 1);
        points.push_back({x, TerrainHeight(x)});
    }
    return points;
}

struct Placement {
    Vec2 position;
    float angle;  // degrees
};

std::vector<Placement> BoxPlacements(int count) {
    std::vector<Placement> boxes;
    for (int i = 0; i < count; ++i) {
        const int column = i % 60, row = i / 60;
        const float x = -60.0f + 2.0f * static_cast<float>(column) + 0.3f * static_cast<float>(row);
        boxes.push_back({{x, TerrainHeight(x) + 1.5f + 1.0f * static_cast<float>(row)},
                         static_cast<float>((i * 37) % 90)});
    }
    return boxes;
}

const Vec2 kRiderStart{-70, TerrainHeight(-70) + 1.0f};

// The rider's per-step work: a push, as a motor gives, and a contact listener, as the stuck test has.
class BenchRider : public Component {
    SUNDOWN_COMPONENT(BenchRider)
public:
    Rigidbody2D* body = nullptr;
    int touches = 0;
    void FixedUpdate() override { body->AddForce(kRiderPush); }
    void OnCollisionStay2D(const Collision2D& c) override { touches += c.contactCount; }
};

struct EngineWorld {
    Engine engine;
    BenchRider* rider = nullptr;
    std::vector<Rigidbody2D*> boxes;

    explicit EngineWorld(int boxCount) {
        Scene& scene = engine.CreateScene("PhysicsBench", 1);
        engine.SetActiveScene(scene);
        engine.BeginActivationBatch();
        SceneObject* terrain = scene.CreateObject("Terrain");
        terrain->AddComponent<EdgeCollider2D>()->SetPoints(TerrainPoints());
        SceneObject* r = scene.CreateObject("Rider");
        r->transform().SetPosition(Vec3(kRiderStart));
        Rigidbody2D* rb = r->AddComponent<Rigidbody2D>();
        r->AddComponent<BoxCollider2D>()->SetSize(kRiderSize);
        rider = r->AddComponent<BenchRider>();
        rider->body = rb;
        for (const Placement& p : BoxPlacements(boxCount)) {
            SceneObject* o = scene.CreateObject("Box");
            o->transform().SetPositionAndRotation(Vec3(p.position), p.angle);
            boxes.push_back(o->AddComponent<Rigidbody2D>());
            o->AddComponent<BoxCollider2D>()->SetSize({kBoxSize, kBoxSize});
        }
        engine.EndActivationBatch();
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) engine.Frame(kStep);
    }
};

// Box2D alone, built in the order the engine builds: bodies as their components wake, then the
// fixtures (terrain first) when the world first steps; masses set the same way.
struct RawWorld {
    b2World world{b2Vec2(0, -9.81f)};
    b2Body* rider = nullptr;
    std::vector<b2Body*> boxes;

    static b2Body* Dynamic(b2World& w, Vec2 p, float degrees) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(p.x, p.y);
        def.angle = degrees * kDeg2Rad;
        def.angularDamping = 0.05f;
        return w.CreateBody(&def);
    }
    static void AddBox(b2Body* b, Vec2 size) {
        const b2Vec2 corners[4] = {{-size.x / 2, -size.y / 2},
                                   {size.x / 2, -size.y / 2},
                                   {size.x / 2, size.y / 2},
                                   {-size.x / 2, size.y / 2}};
        b2PolygonShape poly;
        poly.Set(corners, 4);
        b2FixtureDef fd;
        fd.shape = &poly;
        fd.friction = 0.4f;
        fd.density = 0;
        b->CreateFixture(&fd);
        const b2MassData md = BodyMassData(*b, 1.0f);
        b->SetMassData(&md);
    }

    explicit RawWorld(int boxCount) {
        b2BodyDef ground;
        world.CreateBody(&ground);  // the engine's joint anchor
        rider = Dynamic(world, kRiderStart, 0);
        for (const Placement& p : BoxPlacements(boxCount))
            boxes.push_back(Dynamic(world, p.position, p.angle));
        b2BodyDef terrainDef;
        b2Body* terrain = world.CreateBody(&terrainDef);
        std::vector<b2Vec2> v;
        for (Vec2 p : TerrainPoints()) v.push_back({p.x, p.y});
        for (int pass = 0; pass < 2; ++pass) {  // both ways round, as EdgeCollider2D collides on both sides
            const int n = static_cast<int>(v.size());
            b2ChainShape chain;
            chain.CreateChain(v.data(), n, v[0] + (v[0] - v[1]), v[n - 1] + (v[n - 1] - v[n - 2]));
            b2FixtureDef fd;
            fd.shape = &chain;
            fd.friction = 0.4f;
            terrain->CreateFixture(&fd);
            std::reverse(v.begin(), v.end());
        }
        AddBox(rider, kRiderSize);
        for (b2Body* b : boxes) AddBox(b, {kBoxSize, kBoxSize});
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) {
            rider->ApplyForceToCenter({kRiderPush.x, kRiderPush.y}, true);
            world.Step(kStep, 8, 3);
        }
    }
};

// Builds the world, steps it `settle` times untimed, then times kSteps steps.
template <typename World>
double TimeRunNs(World*& keep, int boxes, int settle) {
    keep = new World(boxes);
    keep->Run(settle);
    const auto start = std::chrono::steady_clock::now();
    keep->Run(kSteps);
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

struct Comparison {
    double engineNs = std::numeric_limits<double>::infinity();
    double rawNs = std::numeric_limits<double>::infinity();
    int awakeAtEnd = 0;
};

Comparison Compare(int boxes, int settle, const char* name) {
    constexpr int kRepeats = 5;
    Comparison c;
    for (int r = 0; r < kRepeats; ++r) {
        EngineWorld* e = nullptr;
        RawWorld* w = nullptr;
        // Alternate the order so neither side always runs on a warmer cache.
        if (r % 2 == 0) {
            c.engineNs = std::min(c.engineNs, TimeRunNs(e, boxes, settle));
            c.rawNs = std::min(c.rawNs, TimeRunNs(w, boxes, settle));
        } else {
            c.rawNs = std::min(c.rawNs, TimeRunNs(w, boxes, settle));
            c.engineNs = std::min(c.engineNs, TimeRunNs(e, boxes, settle));
        }
        // Both must have simulated the same thing for the ratio to mean anything.
        float divergence = 0;
        for (std::size_t i = 0; i < e->boxes.size(); ++i) {
            const Vec2 a = e->boxes[i]->position();
            const b2Vec2& b = w->boxes[i]->GetPosition();
            divergence = std::max(divergence, std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)));
        }
        c.awakeAtEnd = static_cast<int>(
            std::count_if(e->boxes.begin(), e->boxes.end(), [](Rigidbody2D* b) { return b->IsAwake(); }));
        bench::DoNotOptimize(e->rider->touches);
        delete e;
        delete w;
        if (!(divergence <= 1e-3f))
            throw std::runtime_error(fmt::format(
                "{}: the engine and raw worlds diverged by {} m, so the ratio would compare unlike runs",
                name, divergence));
    }
    return c;
}

}  // namespace

SUNDOWN_BENCH(physics) {
    Log::SetStderr(false);
    Physics2D::ResetSettings();
    const Comparison falling = Compare(300, 0, "physics_overhead_ratio");
    Report("physics_overhead_ratio", falling.engineNs / falling.rawNs, "x");
    Report("physics_engine_step_us", falling.engineNs / kSteps / 1000.0, "us");
    Report("physics_raw_step_us", falling.rawNs / kSteps / 1000.0, "us");
    Report("physics_boxes_awake_at_end", falling.awakeAtEnd, "bodies");
    // 1500 steps (30 s) untimed first: the boxes have come to rest and sleep.
    const Comparison rest = Compare(300, 1500, "physics_overhead_ratio_at_rest");
    Report("physics_overhead_ratio_at_rest", rest.engineNs / rest.rawNs, "x");
    Report("physics_boxes_awake_at_rest", rest.awakeAtEnd, "bodies");
    const Comparison many = Compare(1000, 0, "physics_overhead_ratio_1000");
    Report("physics_overhead_ratio_1000", many.engineNs / many.rawNs, "x");
}
