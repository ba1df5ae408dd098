// The camera rig: the live virtual camera's pose and lens reach the main camera after the frame
// updates and before the late updates, with its noise on top.
#include "EngineFixture.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraNoise.h"
#include "platform/render/CameraRig.h"
#include "platform/render/VirtualCamera.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace {

// Runs a callback on every frame update and another on every late update.
class FrameProbe : public Component {
    SUNDOWN_COMPONENT(FrameProbe)
public:
    std::function<void()> onUpdate, onLate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override {
        if (onLate) onLate();
    }
};

struct RigWorld : EngineFixture {
    Camera* main = nullptr;
    VirtualCamera* rig = nullptr;
    CameraNoise* noise = nullptr;
    RigWorld() {
        SceneObject* m = scene.CreateObject("Main Camera");
        m->SetTag("MainCamera");
        main = m->AddComponent<Camera>();
        SceneObject* r = scene.CreateObject("Rig");
        r->transform().SetPosition({4, 2, -10});
        rig = r->AddComponent<VirtualCamera>();
        rig->lens.orthographicSize = 7;
        noise = r->AddComponent<CameraNoise>();
        noise->amplitudeGain = 0;
    }
};

TEST(CameraRig, MovesTheMainCameraBeforeTheLateUpdates) {
    RigWorld w;
    FrameProbe* probe = w.scene.CreateObject("Probe")->AddComponent<FrameProbe>();
    float x = 4;
    Vec3 seenInLate{};
    probe->onUpdate = [&] { w.rig->transform().SetPosition({x += 1, 2, -10}); };
    probe->onLate = [&] { seenInLate = w.main->transform().position(); };
    w.Frames(3);
    // The late update saw this frame's rig pose, not the previous frame's.
    EXPECT_EQ(seenInLate, (Vec3{7, 2, -10}));
    EXPECT_EQ(w.main->transform().position(), (Vec3{7, 2, -10}));
    EXPECT_FLOAT_EQ(w.main->orthographicSize, 7);
}

TEST(CameraRig, TheHighestPriorityRigDrivesAndHandsOverWhenDisabled) {
    RigWorld w;
    SceneObject* o = w.scene.CreateObject("Cutaway");
    o->transform().SetPosition({-5, 1, -10});
    VirtualCamera* other = o->AddComponent<VirtualCamera>();
    other->lens.orthographicSize = 3;
    other->priority = 20;
    w.Frames(1);
    EXPECT_EQ(w.engine.Module<CameraRig>().live(), other);
    EXPECT_EQ(w.main->transform().position(), (Vec3{-5, 1, -10}));
    EXPECT_FLOAT_EQ(w.main->orthographicSize, 3);
    other->SetEnabled(false);
    w.Frames(1);
    EXPECT_EQ(w.main->transform().position(), (Vec3{4, 2, -10}));
    EXPECT_FLOAT_EQ(w.main->orthographicSize, 7);
    // Equal priorities: the one enabled last.
    other->priority = w.rig->priority;
    other->SetEnabled(true);
    w.Frames(1);
    EXPECT_EQ(w.engine.Module<CameraRig>().live(), other);
}

// The rig keeps the noise it found: destroyed, it is gone at once (before the frame ends and the
// component goes); added again, or to a rig that had none, the new one is found.
TEST(CameraRig, TheRigsNoiseFollowsTheComponentsOfItsObject) {
    RigWorld w;
    EXPECT_EQ(w.rig->noise(), w.noise);
    w.engine.Destroy(w.noise);
    EXPECT_EQ(w.rig->noise(), nullptr);
    w.Frames(1);
    EXPECT_EQ(w.rig->noise(), nullptr);
    CameraNoise* again = w.rig->gameObject().AddComponent<CameraNoise>();
    EXPECT_EQ(w.rig->noise(), again);

    SceneObject* bare = w.scene.CreateObject("Bare rig");
    VirtualCamera* other = bare->AddComponent<VirtualCamera>();
    EXPECT_EQ(other->noise(), nullptr);
    CameraNoise* late = bare->AddComponent<CameraNoise>();
    EXPECT_EQ(other->noise(), late);
    EXPECT_EQ(w.rig->noise(), again) << "another object's change is not this rig's";
}

TEST(CameraRig, WithoutARigTheMainCameraKeepsItsOwnPose) {
    EngineFixture f;
    SceneObject* m = f.scene.CreateObject("Main Camera");
    Camera* main = m->AddComponent<Camera>();
    m->transform().SetPosition({1, 1, -10});
    main->orthographicSize = 4;
    f.Frames(2);
    EXPECT_EQ(m->transform().position(), (Vec3{1, 1, -10}));
    EXPECT_FLOAT_EQ(main->orthographicSize, 4);
}

TEST(CameraRig, NoiseShakesWithinItsAmplitudeAndScalesWithTheGains) {
    RigWorld w;
    w.noise->profile.positionAmplitude = {0.2f, 0.1f};
    w.noise->profile.rollAmplitude = 1;
    w.noise->amplitudeGain = 2;
    w.Frames(1);
    Vec3 prev = w.main->transform().position();
    float maxDx = 0, maxStep = 0;
    for (int i = 0; i < 600; ++i) {
        w.Frames(1);
        const Vec3 p = w.main->transform().position();
        const float dx = std::abs(p.x - 4), dy = std::abs(p.y - 2);
        EXPECT_LE(dx, 0.4f + 1e-4f);
        EXPECT_LE(dy, 0.2f + 1e-4f);
        EXPECT_LE(std::abs(w.main->transform().rotation()), 2.0f + 1e-4f);
        EXPECT_FLOAT_EQ(p.z, -10);
        maxDx = std::max(maxDx, dx);
        maxStep = std::max(maxStep, (p - prev).Length());
        prev = p;
    }
    EXPECT_GT(maxDx, 0.1f);     // it really shakes
    EXPECT_LT(maxStep, 0.05f);  // smoothly: no jumps from frame to frame at 1.5 cycles a second

    // Frequency gain 0 holds the shake where it is; so does a paused game.
    w.noise->frequencyGain = 0;
    const Vec3 held = w.main->transform().position();
    w.Frames(10);
    EXPECT_EQ(w.main->transform().position(), held);
    w.noise->frequencyGain = 1;
    Time::SetTimeScale(0);
    w.Frames(10);
    EXPECT_EQ(w.main->transform().position(), held);
    Time::SetTimeScale(1);

    // Amplitude gain 0: exactly the rig's pose.
    w.noise->amplitudeGain = 0;
    w.Frames(1);
    EXPECT_EQ(w.main->transform().position(), (Vec3{4, 2, -10}));
    EXPECT_FLOAT_EQ(w.main->transform().rotation(), 0);
}

TEST(CameraNoise, IsSmoothBoundedAndSeeded) {
    float prev = CameraNoise::Noise(0, 1, 2), lo = 0, hi = 0;
    for (int i = 1; i <= 5000; ++i) {
        const float n = CameraNoise::Noise(i * 0.01f, 1, 2);
        EXPECT_LE(std::abs(n), 1.0f);
        EXPECT_LT(std::abs(n - prev), 0.1f) << i;
        lo = std::min(lo, n);
        hi = std::max(hi, n);
        prev = n;
    }
    EXPECT_LT(lo, -0.3f);
    EXPECT_GT(hi, 0.3f);
    EXPECT_EQ(CameraNoise::Noise(3.7f, 5, 2), CameraNoise::Noise(3.7f, 5, 2));
    EXPECT_NE(CameraNoise::Noise(3.7f, 5, 2), CameraNoise::Noise(3.7f, 6, 2));
    // Authored nonsense: so many octaves that the fastest ones run past the int range.
    EXPECT_TRUE(std::isfinite(CameraNoise::Noise(5e4f, 3, 60)));
    // And seeds at the ends of the int range: their mixing wraps (the sanitised build checks that
    // nothing overflows), the noise stays in range, and a shake with such a seed shakes.
    EngineFixture world;
    auto* shake = world.scene.CreateObject("Shake")->AddComponent<CameraNoise>();
    for (int seed : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), -1}) {
        EXPECT_LE(std::abs(CameraNoise::Noise(3.7f, seed, 4)), 1.0f) << seed;
        shake->profile.seed = seed;
        shake->Advance(0.3f);
        const Vec3 offset = shake->Offset();
        EXPECT_TRUE(std::isfinite(offset.x) && std::isfinite(offset.y) && std::isfinite(offset.z)) << seed;
    }
}

// The shake keeps lattice gradients between frames; the offset is still the noise of the phase, bit
// for bit, as the phase crosses lattice points and the profile's seed and octaves change.
TEST(CameraNoise, TheOffsetIsTheNoiseOfItsPhase) {
    EngineFixture world;
    auto* noise = world.scene.CreateObject("Shake")->AddComponent<CameraNoise>();
    noise->amplitudeGain = 0.7f;
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    for (int frame = 0; frame < 400; ++frame) {
        if (frame == 150) noise->profile.seed = 9;
        if (frame == 250) noise->profile.octaves = 6;  // more than are kept
        noise->Advance(0.05f);
        const CameraNoise::Profile& p = noise->profile;
        const int s = p.seed * 3;
        const float t = noise->phase();
        const Vec3 expected = Vec3{CameraNoise::Noise(t, s, p.octaves) * p.positionAmplitude.x,
                                   CameraNoise::Noise(t, s + 1, p.octaves) * p.positionAmplitude.y,
                                   CameraNoise::Noise(t, s + 2, p.octaves) * p.rollAmplitude} *
                              noise->amplitudeGain;
        const Vec3 offset = noise->Offset();
        EXPECT_TRUE(bits(offset.x) == bits(expected.x) && bits(offset.y) == bits(expected.y) &&
                    bits(offset.z) == bits(expected.z))
            << "frame " << frame;
    }
}

}  // namespace
