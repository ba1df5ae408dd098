// Steady frames allocate nothing of ours. Counted with the benchmarks' allocation hook
// (bench/Allocations.cpp), which replaces malloc; the sanitizers' runtime replaces it too, so the
// sanitised builds leave this program out. On a failure, SUNDOWN_ALLOC_STACKS=1 prints where each
// allocation was made.
#include "AdLoadRun.h"
#include "Bench.h"
#include "TempDir.h"
#include "TestClips.h"
#include "platform/Log.h"
#include "platform/PlatformDrivers.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/RenderFixture.h"
#include "platform/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Logging stays out of the test's output; a log file is opened by the cases that want one.
struct QuietLog {
    QuietLog() { Log::SetStderr(false); }
    ~QuietLog() {
        Log::SetFile("");
        Log::SetStderr(true);
    }
};

// Logs a line of each kind: plain, with a context object, formatted, and a long one.
void LogEveryKind(const SceneObject& context, int i) {
    Log::Info("a plain line");
    Log::Warning("a line about an object", &context);
    Log::Infof("line {} of {:.2f} at {}", i, i * 0.5, "the ford");
    Log::Writef(LogLevel::Error, &context, "{:-<180}|{}", "a long line ", i);
}

class SteadyLogging : public ::testing::TestWithParam<bool> {};

TEST_P(SteadyLogging, LinesOfEveryKindAllocateNothingOnceTheFirstIsWritten) {
    QuietLog quiet;
    TempDir dir("sundown-alloc-log");
    if (GetParam()) {
        ASSERT_TRUE(Log::SetFile((dir.path / "run.log").string()));
    }
    EngineFixture f;
    SceneObject* context = f.scene.CreateObject("Lantern");
    // The ring of recent lines wraps several times over the count.
    for (int i = 0; i < 3; ++i) LogEveryKind(*context, i);
    bench::CountAllocations(true);
    for (int i = 0; i < static_cast<int>(Log::kHistory) * 2; ++i) LogEveryKind(*context, i);
    const bench::Allocations counted = bench::CountAllocations(false);
    EXPECT_EQ(counted.all(), 0);
}

INSTANTIATE_TEST_SUITE_P(SteadyFrames, SteadyLogging, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithALogFile" : "WithoutALogFile"; });

void DrawFrames(RenderFixture& f, int n) {
    for (int i = 0; i < n; ++i) {
        f.engine.Frame(1.0f / 60.0f);
        ASSERT_TRUE(f.render.DrawFrame());
    }
}

// Moves its sprite to and fro, plays its source's clip again and again, over and across itself,
// and logs a line about itself, every frame.
class Busy : public Component {
    SUNDOWN_COMPONENT(Busy)
public:
    AudioSource* source = nullptr;
    int frame = 0;
    void Update() override {
        ++frame;
        transform().SetPosition({2.5f * std::sin(frame * 0.07f), 0.5f * std::cos(frame * 0.05f), 0});
        if (frame % 15 == 0) source->Play();
        if (frame % 7 == 0) source->PlayOneShot(source->clip(), 0.5f);
        Log::Writef(LogLevel::Info, &gameObject(), "frame {} at x {:.3f}", frame, transform().position().x);
    }
};

TEST(SteadyFrames, ADrawnSceneWithSoundAndLogLinesAllocatesNothingOfOurs) {
    QuietLog quiet;
    RenderFixture f;
    DefineSolidSprite("test_alloc_backdrop", Color::Hex(0x806040), {6, 3});
    DefineSolidSprite("test_alloc_mover", Color::Hex(0x20A0C0), {1, 1});
    SceneObject* backdrop = f.scene.CreateObject("Backdrop");
    backdrop->AddComponent<SpriteRenderer>()->sprite = "test_alloc_backdrop";
    f.engine.BeginActivationBatch();
    SceneObject* mover = f.scene.CreateObject("Mover");
    mover->AddComponent<SpriteRenderer>()->sprite = "test_alloc_mover";
    AudioSource* source = mover->AddComponent<AudioSource>();
    source->SetClip(TestClip("test_alloc_clip", 0.2f));
    Busy* busy = mover->AddComponent<Busy>();
    busy->source = source;
    f.engine.EndActivationBatch();
    DrawFrames(f, 30);  // lists, pools and caches reach their size
    bench::CountAllocations(true);
    DrawFrames(f, 180);
    const bench::Allocations counted = bench::CountAllocations(false);
    EXPECT_EQ(counted.ours, 0) << "SUNDOWN_ALLOC_STACKS=1 prints their stacks";
}

// Zooms its camera to and fro (the backdrop remade at sizes larger and smaller than before, a part
// a frame) while a limb turns a little every frame (a copy at each new angle step), then, the limb
// gone, on a little past the closest it came (sizes larger than any before).
class ZoomAndTurn : public Component {
    SUNDOWN_COMPONENT(ZoomAndTurn)
public:
    SceneObject* limb = nullptr;
    int frame = 0;
    void Update() override {
        ++frame;
        limb->transform().SetRotation(frame * 7.0f);
        if (frame == 600) limb->transform().SetPosition({1000, 0, 0});  // out of view
        float& size = gameObject().GetComponent<Camera>()->orthographicSize;
        size = frame < 600 ? 2.3f + 0.3f * std::sin(frame * 0.05f) : std::max(1.9f, size - 0.002f);
    }
};

TEST(SteadyFrames, AZoomToAndFroAndOnPastItsClosestRemakesItsBackdropAndLimbsWithoutNewBuffers) {
    QuietLog quiet;
    RenderFixture f(640, 360);
    DefineSolidSprite("test_alloc_wide_backdrop", Color::Hex(0x806040), {8, 4});
    DefineSolidSprite("test_alloc_limb", Color::Hex(0x20A0C0), {0.6f, 1.4f});
    f.scene.CreateObject("Backdrop")->AddComponent<SpriteRenderer>()->sprite = "test_alloc_wide_backdrop";
    SceneObject* limb = f.scene.CreateObject("Limb");
    limb->AddComponent<SpriteRenderer>()->sprite = "test_alloc_limb";
    f.camera->gameObject().AddComponent<ZoomAndTurn>()->limb = limb;
    DrawFrames(f, 400);  // to and fro of the zoom: its largest sizes made
    bench::CountAllocations(true);
    DrawFrames(f, 400);
    const bench::Allocations counted = bench::CountAllocations(false);
    EXPECT_EQ(counted.ours, 0) << "SUNDOWN_ALLOC_STACKS=1 prints their stacks";
}

struct AdDeliveryCase {
    const char* name;
    AdDelivery::Mode mode;
    bool mainThreadOption;
};
void PrintTo(const AdDeliveryCase& c, std::ostream* os) { *os << c.name; }

class SteadyAdLoads : public ::testing::TestWithParam<AdDeliveryCase> {};

// Loads one after another, filled and failed, on each delivery.
TEST_P(SteadyAdLoads, LoadsThatFillAndLoadsThatFailAllocateNothingOfOurs) {
    const AdDeliveryCase& c = GetParam();
    if (c.mode == AdDelivery::Mode::OwnThread && !PlatformDrivers::HasThreads()) GTEST_SKIP();
    QuietLog quiet;
    TempDir dir("sundown-alloc-ads");
    AdLoadRun run(c.mode, c.mainThreadOption, dir.path / "data");
    run.Frames(600);  // 10 s: queues, records and pooled blocks reach their size
    const int filledBefore = run.filled(), failedBefore = run.failed();
    bench::CountAllocations(true);
    run.Frames(1200);
    const bench::Allocations counted = bench::CountAllocations(false);
    EXPECT_EQ(counted.ours, 0) << "SUNDOWN_ALLOC_STACKS=1 prints their stacks";
    // The counted frames did load ads, both ways.
    EXPECT_GE(run.filled() - filledBefore, 10);
    EXPECT_GE(run.failed() - failedBefore, 3);
}

INSTANTIATE_TEST_SUITE_P(
    SteadyFrames, SteadyAdLoads,
    ::testing::Values(AdDeliveryCase{"OnTheNetworksThread", AdDelivery::Mode::OwnThread, false},
                      AdDeliveryCase{"HandedToTheMainThread", AdDelivery::Mode::OwnThread, true},
                      AdDeliveryCase{"WithoutThreads", AdDelivery::Mode::MainThreadOnly, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
