// Arrows: the median frame of a level with 1,000 arrows in flight (the Arrow template as shipped:
// bullet bodies with trigger colliders, each turning along its velocity every frame) beside the
// median raw Box2D step of the same bodies built directly, in the same run; and the heap
// allocations a shot of the rider's bow makes on Level1 once the arrow pool is warm.
#include "Bench.h"
#include "combat/ProjectileHandler.h"
#include "combat/Weapon.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "rider/AnimalController.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kArrows = 1000;
constexpr int kFrames = 120;
constexpr float kStep = 0.02f;  // one physics step a frame

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Launch point and velocity of arrow i: a fan of flights high above the ground, none of which lands
// within the measured frames.
Vec2 Launch(int i) { return {-200.0f + 0.4f * static_cast<float>(i), 60.0f + static_cast<float>(i % 7)}; }
Vec2 Velocity(int i) { return {8.0f + static_cast<float>(i % 5), 12.0f + static_cast<float>(i % 3)}; }

double EngineArrowsFrameMs(ContentLibrary& library, Weapon& bow) {
    Engine engine;
    engine.Module<Input>();
    SceneManager& scenes = engine.Module<SceneManager>();
    scenes.SetContent(&library);
    Scene& scene = engine.CreateScene("Arrows", -1);
    engine.SetActiveScene(scene);
    SceneObject* ground = scene.CreateObject("Ground");
    ground->SetLayer(8);
    ground->AddComponent<EdgeCollider2D>()->SetPoints({{-400, 0}, {400, 0}});
    const ObjectTemplate* arrow = library.FindTemplate("Arrow");
    if (!arrow) return 0;
    for (int i = 0; i < kArrows; ++i) {
        SceneObject* o = scenes.Instantiate(arrow, Vec3(Launch(i), 0), 0);
        const Vec2 v = Velocity(i);
        o->GetComponent<ProjectileHandler>()->Init(v.Normalized(), v.Length(), &bow);
    }
    engine.Frame(kStep);
    std::vector<double> ms;
    for (int f = 0; f < kFrames; ++f) {
        const auto start = Clock::now();
        engine.Frame(kStep);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(ms);
}

double RawBox2DStepMs(float arrowMass) {
    b2World world({0, -9.81f});
    b2BodyDef groundDef;
    b2Body* groundBody = world.CreateBody(&groundDef);
    b2EdgeShape edge;
    edge.SetTwoSided({-400, 0}, {400, 0});
    groundBody->CreateFixture(&edge, 0);
    for (int i = 0; i < kArrows; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = {Launch(i).x, Launch(i).y};
        def.linearVelocity = {Velocity(i).x, Velocity(i).y};
        def.fixedRotation = true;
        def.bullet = true;
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.12f, 0.03f, {0.3f, 0}, 0);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.isSensor = true;
        fixture.filter.groupIndex = -1;  // arrows ignore each other, as their layer does
        body->CreateFixture(&fixture);
        b2MassData mass{arrowMass, {0.3f, 0}, 0};
        body->SetMassData(&mass);
    }
    world.Step(kStep, 8, 3);
    std::vector<double> ms;
    for (int f = 0; f < kFrames; ++f) {
        const auto start = Clock::now();
        world.Step(kStep, 8, 3);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(ms);
}

// Level1 with the rider shooting straight ahead every half second (the bow's cool-down) and an
// endless quiver; allocations counted over the shots and every frame between them.
double AllocationsPerShot(ContentLibrary& library, Weapon& bow) {
    Engine engine;
    engine.Module<Input>();
    SceneManager& scenes = engine.Module<SceneManager>();
    scenes.SetContent(&library);
    if (!scenes.LoadSceneNow("Level1")) return -1;
    SceneObject* rider = engine.ActiveScene().Find("Rider");
    AnimalController* controller = rider ? rider->GetComponent<AnimalController>() : nullptr;
    if (!controller) return -1;
    bow.currentAmmo = -1;
    constexpr int kFramesPerShot = 30;  // 0.6 s at 50 frames a second
    auto shoot = [&] {
        controller->shootDirection = {0.8f, 0.6f};
        controller->shootForce = 2;
        controller->StartShooting();
        engine.Frame(kStep);  // the aim reaches the bow in the next frame's loop
        controller->StopShooting();
        for (int f = 0; f < kFramesPerShot; ++f) engine.Frame(kStep);
    };
    for (int i = 0; i < 220; ++i)
        shoot();  // warm: every pooled arrow flown, stuck and gone, the log's ring of lines filled
    constexpr int kShots = 40;
    bench::CountAllocations(true);
    for (int i = 0; i < kShots; ++i) shoot();
    const long long allocations = bench::CountAllocations(false).all();
    return static_cast<double>(allocations) / kShots;
}

}  // namespace

SUNDOWN_BENCH(combat) {
    Log::SetStderr(false);
    ContentLibrary library;
    if (!library.Open(std::filesystem::path(SUNDOWN_SOURCE_DIR) / "content")) return;
    auto* bow = dynamic_cast<Weapon*>(library.FindAsset("Bow"));
    if (!bow) return;
    const double engineMs = EngineArrowsFrameMs(library, *bow);
    const double rawMs = RawBox2DStepMs(0.05f);
    Report("arrows_1000_frame_ms", engineMs, "ms");
    Report("arrows_1000_box2d_step_ms", rawMs, "ms");
    Report("arrows_1000_engine_over_box2d", engineMs / rawMs, "x");
    Report("allocs_per_shot", AllocationsPerShot(library, *bow), "allocs");
    Log::SetStderr(true);
}
