// The rider's animation without physics: one rider's machine and clips evaluated per frame, a frame
// of 1,000 animated riders, and the heap allocations of animated frames (none expected).
#include "Bench.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/animation/AnimationMachine.h"
#include "platform/animation/Animator.h"
#include "platform/content/ContentLibrary.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The rider's bones as plain objects under an animated root, placed as the rider template places
// them (the cost does not depend on where they are).
Animator* AnimatedRider(Scene& scene, const AnimationMachine& machine, float x) {
    SceneObject* root = scene.CreateObject("Rider");
    root->transform().SetPosition({x, 0, 0});
    SceneObject* pieces = scene.CreateObject("Pieces", &root->transform());
    float y = 0;
    for (const auto& bone : machine.bones) {
        SceneObject* o = scene.CreateObject(bone.name, &pieces->transform());
        o->transform().SetLocalPosition({0.1f * y, 1 + 0.05f * y, 0});
        y += 1;
    }
    auto* animator = root->AddComponent<Animator>();
    animator->controller = &machine;
    animator->Rebind();
    return animator;
}

// Between a walk and a gallop, so the blend tree weighs two clips, as it does most of a ride.
void Gallop(Animator& a, float blend) {
    a.SetFloat("MovingBlend", blend);
    a.SetBool("IsGrounded", true);
    a.SetFloat("SpeedVertical", 0);
}

}  // namespace

SUNDOWN_BENCH(animation) {
    Log::SetStderr(false);
    ContentLibrary library;
    if (!library.Open(std::filesystem::path(SUNDOWN_SOURCE_DIR) / "content")) {
        std::fprintf(stderr, "bench: content: %s\n", library.problems().Summary().c_str());
        return;
    }
    const auto* machine = dynamic_cast<const AnimationMachine*>(library.FindAsset("RiderMachine"));
    if (!machine) {
        std::fprintf(stderr, "bench: no RiderMachine\n");
        return;
    }
    {
        Engine engine;
        Scene& scene = engine.CreateScene("Bench", 1);
        engine.SetActiveScene(scene);
        Animator* a = AnimatedRider(scene, *machine, 0);
        Gallop(*a, 0.8f);
        for (int i = 0; i < 120; ++i) a->Evaluate(kDt);
        const double ns = bench::MinNanosPerIteration(2000, [&] {
            a->SetFloat("MovingBlend", 0.8f);  // as the controller does every frame
            a->Evaluate(kDt);
        });
        bench::Report("animation_ns_per_rider", ns, "ns");
    }
    {
        Engine engine;
        Scene& scene = engine.CreateScene("Bench", 1);
        engine.SetActiveScene(scene);
        std::vector<Animator*> riders;
        for (int i = 0; i < 1000; ++i)
            riders.push_back(AnimatedRider(scene, *machine, 3.0f * static_cast<float>(i)));
        for (std::size_t i = 0; i < riders.size(); ++i)
            Gallop(*riders[i], 0.3f + 0.7f * static_cast<float>(i % 10) / 9);
        for (int i = 0; i < 60; ++i) engine.Frame(kDt);
        const double ns = bench::MinNanosPerIteration(20, [&] { engine.Frame(kDt); });
        bench::Report("animation_1000_riders_frame_ms", ns / 1e6, "ms");

        // Ride, jump, land and get hurt: transitions, cross-fades and triggers, counted for allocations.
        bench::CountAllocations(true);
        for (int f = 0; f < 600; ++f) {
            Animator& a = *riders[static_cast<std::size_t>(f % 10)];
            a.SetBool("IsGrounded", f % 120 > 30);
            a.SetFloat("SpeedVertical", f % 120 > 30 ? 0.0f : 4.0f - 0.3f * static_cast<float>(f % 120));
            if (f % 90 == 0) a.SetTrigger("InjuredFront");
            engine.Frame(kDt);
        }
        const long long allocations = bench::CountAllocations(false).all();
        bench::Report("animation_allocs_per_frame", static_cast<double>(allocations) / 600, "allocs");
    }
}
