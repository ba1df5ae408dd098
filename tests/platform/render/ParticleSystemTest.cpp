/*
 * Runs a particle system through simulated frames and checks how many particles live, whether it
 * plays or emits, and where its bounds lie; the last test draws one and reads pixels. The expected
 * numbers take a frame as 1/60 s, so 60 frames at 50 a second give 50 particles. Play starts
 * emission and fires the burst at once, Stop ends emission but leaves live particles, and Clear
 * removes them. Activation batches hold back waking until the fields are set, which matters where
 * playing starts on waking.
 */
#include "RenderFixture.h"
#include "platform/Time.h"
#include "platform/render/ParticleSystem.h"

namespace {

class ParticleSystemTest : public ::testing::Test, public EngineFixture {
protected:
    ParticleSystem* ps = nullptr;
    void SetUp() override {
        // Fields are set before the system wakes, as content loading does.
        engine.BeginActivationBatch();
        ps = scene.CreateObject("Effect")->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->emission.rateOverTime = 0;
        ps->startLifetime = {10, 10};
        ps->maxParticles = 1000;
        engine.EndActivationBatch();
    }
};

TEST_F(ParticleSystemTest, EmissionRatesAndBurst) {
    struct Case {
        const char* what;
        float overTime, overDistance, distanceMultiplier;
        int burst;
        float moveX;  // units moved over the second
        int expected;
    };
    // The distance case multiplies out as 10 a unit * 2 units * 4 = 80. 3e38 is close to the
    // largest float, and 3e38 * 3e38 is infinite in float, so emission has to hold at the pool's
    // 1000 whatever the rate works out to.
    const Case cases[] = {
        {"burst only", 0, 0, 1, 12, 0, 12},
        {"50 a second", 50, 0, 1, 0, 0, 50},
        {"10 a unit over 2 units, times 4", 0, 10, 4, 0, 2, 80},
        {"distance multiplier 0 stops dust", 0, 10, 0, 0, 2, 0},
        {"distance rate needs movement", 0, 10, 1, 0, 0, 0},
        // Authored nonsense fills the pool and no more (the count once overflowed an int).
        {"a huge rate", 3e38f, 0, 1, 0, 0, 1000},
        {"a huge distance rate times a huge multiplier", 0, 3e38f, 3e38f, 0, 2, 1000},
        {"a negative rate", -3e38f, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ps->Stop();
        ps->Clear();
        // Back to the origin before Play, so the jump isn't taken as travel: the case without
        // movement follows one that ended at x = 2, and those 2 units at 10 each would add 20.
        ps->transform().SetPosition({0, 0, 0});
        ps->emission.rateOverTime = c.overTime;
        ps->emission.rateOverDistance = c.overDistance;
        ps->emission.rateOverDistanceMultiplier = c.distanceMultiplier;
        ps->emission.burstCount = c.burst;
        ps->Play();
        for (int i = 1; i <= 60; ++i) {
            ps->transform().SetPosition({c.moveX * i / 60.0f, 0, 0});
            Frames(1);
        }
        // Rates add fractions per frame, 50 / 60 = 0.83 for instance, so rounding may shift the
        // count by one.
        EXPECT_NEAR(ps->particleCount(), c.expected, 1) << c.what;
    }
}

TEST_F(ParticleSystemTest, NonLoopingSystemPlaysUntilItsLastParticleDies) {
    ps->looping = false;
    ps->duration = 0.5f;
    ps->startLifetime = {0.3f, 0.3f};
    ps->emission.rateOverTime = 20;
    ps->Play();
    Frames(30);  // 0.5 s: emission just over
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_GT(ps->particleCount(), 0);
    // The last particles start near 0.5 s and die near 0.8 s; 50 frames in all are 0.83 s.
    Frames(20);  // the last ones have lived their 0.3 s
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, StopEndsEmissionButParticlesLiveOn) {
    ps->startLifetime = {0.5f, 0.5f};
    ps->emission.burstCount = 5;
    ps->emission.rateOverTime = 30;
    ps->Play();
    Frames(6);
    ps->Stop();
    // Unlike a system that runs out by itself, a stopped one isn't playing even while its
    // particles live.
    EXPECT_FALSE(ps->isPlaying());
    const int n = ps->particleCount();
    Frames(6);
    EXPECT_EQ(ps->particleCount(), n);  // none new, none old enough to die yet
    // Particles born just before Stop at 0.1 s die by 0.6 s; 42 frames in all make 0.7 s.
    Frames(30);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, PlayWhileEmittingDoesNotBurstAgain) {
    ps->looping = false;
    ps->duration = 0.2f;
    ps->emission.burstCount = 4;
    ps->Play();
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 4);
    Frames(15);  // emission over; particles still alive
    ps->Play();
    // The four old particles have 10 s lives, so the new burst adds to them: 4 + 4.
    EXPECT_EQ(ps->particleCount(), 8);
}

TEST_F(ParticleSystemTest, PoolCapsTheCountAndTimeScaleZeroFreezes) {
    ps->Stop();
    engine.BeginActivationBatch();
    SceneObject* o = scene.CreateObject("Small");
    auto* small = o->AddComponent<ParticleSystem>();
    small->maxParticles = 5;
    small->emission.burstCount = 20;
    small->emission.rateOverTime = 0;
    small->startLifetime = {0.5f, 0.5f};
    engine.EndActivationBatch();
    EXPECT_EQ(small->particleCount(), 5);
    Time::SetTimeScale(0);
    // Two seconds of frames against 0.5 s lifetimes: at time scale 0 no particle ages.
    Frames(120);
    EXPECT_EQ(small->particleCount(), 5);
    Time::SetTimeScale(1);
    Frames(40);
    EXPECT_EQ(small->particleCount(), 0);
}

TEST_F(ParticleSystemTest, DeactivatingClearsAndPlayOnAwakeRestartsOnEnable) {
    ps->playOnAwake = true;
    ps->emission.burstCount = 3;
    ps->Play();
    ps->gameObject().SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->gameObject().SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayBehindAMovingEmitter) {
    ps->startSpeed = {0, 0};
    ps->emission.burstCount = 1;
    ps->Play();
    ps->transform().SetPosition({5, 0, 0});
    Frames(1);
    EXPECT_LT(ps->bounds().center.x, 1);
    // With the particle still alive, its place now counts from the emitter at x = 5.
    ps->simulateInWorldSpace = false;
    Frames(1);
    EXPECT_NEAR(ps->bounds().center.x, 5, 0.5f);
}

// Without particles the bounds are a point at the emitter wherever it is when asked (worked out
// then, not each frame); once particles live, they bound them.
TEST_F(ParticleSystemTest, BoundsOfAnEmptySystemFollowTheEmitter) {
    ps->startSpeed = {0, 0};
    Frames(1);
    ps->transform().SetPosition({3, 2, 0});
    // Compared bit for bit, with no frame run since the move, so a value kept from the last frame
    // would fail.
    EXPECT_TRUE(Mathf::SameBits(ps->bounds().center, Vec3{3, 2, 0}));
    EXPECT_TRUE(Mathf::SameBits(ps->bounds().extents, Vec3{}));
    ps->Emit(1);
    Frames(1);
    ps->transform().SetPosition({-4, 0, 0});  // the particle stays behind
    EXPECT_NEAR(ps->bounds().center.x, 3, 0.5f);
    ps->Clear();
    Frames(1);
    EXPECT_TRUE(Mathf::SameBits(ps->bounds().center, Vec3{-4, 0, 0}));
}

TEST(ParticleSystemDrawing, ParticlesShowWhereTheyAre) {
    // Drawing needs the offscreen target that RenderFixture sets up, so this test holds one itself
    // instead of using the class above.
    RenderFixture f;
    f.engine.BeginActivationBatch();
    SceneObject* o = f.scene.CreateObject("Burst");
    o->transform().SetPosition({1, 1, 0});
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = 0;
    ps->emission.burstCount = 30;
    ps->startSpeed = {0, 0};
    ps->startSize = {1, 1};
    ps->startColor = ps->endColor = Color::Hex(0xF1C40F);
    f.engine.EndActivationBatch();
    f.Frames(1);
    const Image img = f.Draw();
    EXPECT_TRUE(Near(f.PixelAtWorld(img, {1, 1, 0}), Rgba8::From(Color::Hex(0xF1C40F))));
    EXPECT_TRUE(Near(f.PixelAtWorld(img, {-1, -1, 0}), Rgba8::From(Color::Hex(0x102030))));
}

}  // namespace
