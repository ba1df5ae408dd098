// The follow camera on a real rider body: zoom target and blend, lead and height, the travel-back
// limit, the speed effects and ShakeCam. The rider's controller has no data asset, so it never
// drives its motor: tests announce it themselves and set the body's velocity and the motor's
// normalised speed as the case needs.
#include "platform/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraNoise.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/VirtualCamera.h"
#include "rider/RiderWorld.h"
#include "world/AnimalCamera.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct CameraWorld : RiderWorld {
    Camera* mainCam = nullptr;
    Camera* ui = nullptr;
    VirtualCamera* rig = nullptr;
    CameraNoise* noise = nullptr;
    AnimalCamera* follow = nullptr;
    ParticleSystem* left = nullptr;
    ParticleSystem* right = nullptr;
    Transform* cam = nullptr;

    explicit CameraWorld(Vec3 cameraAt = {0, 0, -10}, Vec2 riderAt = {0, 0}) {
        FlatGround();
        BuildRider(riderAt, true, false);
        rb->SetGravityScale(0);
        engine.BeginActivationBatch();
        SceneObject* m = scene.CreateObject("Main Camera");
        m->SetTag("MainCamera");
        mainCam = m->AddComponent<Camera>();
        ui = scene.CreateObject("UI Camera")->AddComponent<Camera>();
        ui->orthographicSize = 1;
        SceneObject* r = scene.CreateObject("FollowCam");
        r->transform().SetPosition(cameraAt);
        cam = &r->transform();
        rig = r->AddComponent<VirtualCamera>();
        noise = r->AddComponent<CameraNoise>();
        left = scene.CreateObject("SpeedLinesLeft", cam)->AddComponent<ParticleSystem>();
        right = scene.CreateObject("SpeedLinesRight", cam)->AddComponent<ParticleSystem>();
        left->playOnAwake = right->playOnAwake = false;
        follow = r->AddComponent<AnimalCamera>();
        follow->speedLinesLeft = left;
        follow->speedLinesRight = right;
        follow->virtualCamera = rig;
        follow->uiCamera = ui;
        engine.EndActivationBatch();
        Steps(1);  // Start: the lens at maxZoomSize
    }
    void Announce(bool isInit = true) { AnimalController::OnInit.Raise(controller, isInit); }
    float Size() const { return rig->lens.orthographicSize; }
    Vec3 Offset() const { return follow->currentDestination() - rider->transform().position(); }
    void MoveRider(Vec2 to) {
        rider->transform().SetPosition({to.x, to.y, 0});
        rb->SetVelocity({0, 0});
    }
};

TEST(AnimalCamera, ZoomTargetFollowsHorizontalSpeed) {
    // Defaults: the target is 6 up to 7.2 u/s, linear to 10 at 12, 10 above; direction does not count.
    const std::pair<float, float> cases[] = {{0, 6},   {3, 6},   {7.2f, 6},  {9.6f, 8},
                                             {12, 10}, {20, 10}, {-9.6f, 8}, {-30, 10}};
    for (auto [vx, want] : cases) {
        CameraWorld w;
        w.follow->ZoomSpeed = 1000;  // blend factor clamped to 1: the lens lands on the target
        w.Announce();
        w.rb->SetVelocity({vx, 0});
        w.follow->UpdateSize();
        EXPECT_NEAR(w.Size(), want, 1e-4f) << "vx " << vx;
    }
}

TEST(AnimalCamera, ZoomBlendFactorIsClampedToOne) {
    // One frame of 0.02 s from the starting size 10 towards the resting target 6.
    const std::pair<float, float> cases[] = {{0, 10}, {10, 10 - 4 * 0.2f}, {25, 8}, {50, 6}, {1000, 6}};
    for (auto [zoomSpeed, want] : cases) {
        CameraWorld w;
        w.follow->ZoomSpeed = zoomSpeed;
        w.Announce();
        w.Steps(1);
        EXPECT_NEAR(w.Size(), want, 1e-4f) << "ZoomSpeed " << zoomSpeed;
    }
    // ZoomSpeed 0: the lens keeps maxZoomSize for good, however fast the rider goes.
    CameraWorld w;
    w.Announce();
    w.rb->SetVelocity({3, 0});
    w.Seconds(2);
    EXPECT_FLOAT_EQ(w.Size(), 10);
}

TEST(AnimalCamera, LeadAndHeightGrowWithTheLens) {
    // Lens size -> lead (9..14 clamp of the size) and height (size / 3, clamped 2..3.5).
    const std::tuple<float, float, float> cases[] = {
        {6, 9, 2}, {8, 9, 8.0f / 3}, {9.5f, 9.5f, 9.5f / 3}, {10, 10, 10.0f / 3}, {4, 9, 2}, {12, 12, 3.5f}};
    for (auto [size, lead, height] : cases) {
        CameraWorld w;
        w.Announce();
        w.rig->lens.orthographicSize = size;  // ZoomSpeed 0: it stays
        w.Steps(1);
        EXPECT_NEAR(w.Offset().x, lead, 1e-4f) << "size " << size;
        EXPECT_NEAR(w.Offset().y, height, 1e-4f) << "size " << size;
        EXPECT_NEAR(w.Offset().z, -10, 1e-4f);  // the depth fixed at the announcement
    }
}

TEST(AnimalCamera, StaysStillUntilARiderIsAnnouncedWhileTheUiCameraCopiesTheMainOne) {
    CameraWorld w({1, 2, -10}, {-5, 0});
    w.Steps(1);
    // The main camera got the lens after the first frame's updates; the UI camera copies it on the next.
    EXPECT_FLOAT_EQ(w.mainCam->orthographicSize, 10);
    EXPECT_FLOAT_EQ(w.ui->orthographicSize, 10);
    w.Announce(false);
    w.Seconds(0.5f);
    EXPECT_EQ(w.cam->position(), (Vec3{1, 2, -10}));
    EXPECT_FALSE(w.follow->canFollowNow());
    w.mainCam->orthographicSize = 3;  // as if something else set it
    w.Steps(1);
    EXPECT_FLOAT_EQ(w.ui->orthographicSize, 3);
    w.Announce();
    w.Seconds(1);
    EXPECT_NEAR(w.cam->position().x, -5 + 10, 0.05f);  // lens 10: lead 10
}

TEST(AnimalCamera, TravelBackStopsAtTheThresholdAndResumesForwards) {
    CameraWorld w;
    w.follow->smoothTime = 1e-4f;  // lands on the destination each frame
    w.Announce();
    // Lens 10: lead 10, height 10/3. Ride back a unit a frame.
    float x = 0;
    for (int i = 0; i < 60; ++i) {
        w.MoveRider({x -= 1, 0});
        w.Steps(1);
        const Vec3 c = w.cam->position();
        // It moves only while it was inside the threshold before the step.
        EXPECT_GT(c.x, -22) << "frame " << i;
    }
    const Vec3 held = w.cam->position();
    EXPECT_GE(Vec2::Distance({0, 0}, held.xy()), 20);
    EXPECT_EQ(w.follow->anchor(), (Vec3{0, 0, 0}));
    w.MoveRider({-80, 0});
    w.Steps(5);
    EXPECT_EQ(w.cam->position(), held);  // still behind: nothing moves
    // The destination to the right again: it steps, but ends left of the anchor, so the anchor stays.
    w.MoveRider({held.x - 5, 0});
    w.Steps(1);
    EXPECT_NEAR(w.cam->position().x, held.x + 5, 1e-3f);
    EXPECT_EQ(w.follow->anchor(), (Vec3{0, 0, 0}));
}

TEST(AnimalCamera, AFallBeyondTheThresholdStopsTheCameraToo) {
    CameraWorld w;
    w.follow->smoothTime = 1e-4f;
    w.Announce();
    for (int i = 1; i <= 40; ++i) {
        w.MoveRider({-10, -1.0f * i});
        w.Steps(1);
    }
    // The distance counts y: the camera stopped about 20 from the origin and stays there.
    const Vec3 c = w.cam->position();
    EXPECT_GT(c.y, -22);
    EXPECT_LT(c.y, -15);
    EXPECT_NEAR(Vec2::Distance({0, 0}, c.xy()), 20, 1.5f);
}

TEST(AnimalCamera, RidingForwardMovesTheAnchorWithTheCamera) {
    CameraWorld w;
    w.follow->smoothTime = 1e-4f;
    w.Announce();
    int reanchored = 0;
    for (int i = 1; i <= 80; ++i) {
        const Vec3 anchorBefore = w.follow->anchor(), before = w.cam->position();
        w.MoveRider({1.0f * i, 0});
        w.Steps(1);
        // Beyond the threshold a forward step takes the anchor along; inside it the anchor stays.
        if (Vec2::Distance(anchorBefore.xy(), before.xy()) >= w.follow->BackThreshold) {
            EXPECT_EQ(w.follow->anchor(), w.cam->position()) << "frame " << i;
            ++reanchored;
        } else {
            EXPECT_EQ(w.follow->anchor(), anchorBefore) << "frame " << i;
        }
    }
    EXPECT_GE(reanchored, 3);
    EXPECT_NEAR(w.cam->position().x, 80 + 10, 1e-3f);  // and it never stopped following
}

TEST(AnimalCamera, SpeedEffectsSwitchAtHalfSpeed) {
    const std::pair<float, bool> cases[] = {{0, false}, {0.49f, false}, {0.5f, true}, {1.0f, true}};
    for (auto [speed, on] : cases) {
        CameraWorld w;
        w.Announce();
        w.motor->NormalizedVelocity = speed;
        float x = 0;
        for (int i = 0; i < 5; ++i) {
            w.MoveRider({x += 0.2f, 0});  // the camera lags behind: the destination lies to its right
            w.Steps(1);
        }
        EXPECT_EQ(w.left->isPlaying(), on) << "Speed " << speed;
        EXPECT_FALSE(w.right->isPlaying()) << "Speed " << speed;
        EXPECT_FLOAT_EQ(w.noise->amplitudeGain, on ? 1 : 0) << "Speed " << speed;
        EXPECT_FLOAT_EQ(w.noise->frequencyGain, 1) << "Speed " << speed;
    }
}

TEST(AnimalCamera, SpeedLinesFollowTheSideOfTheDestination) {
    CameraWorld w;
    w.Announce();
    w.motor->NormalizedVelocity = 1;
    w.Seconds(1);  // settle ahead of the rider first
    float x = 0;
    for (int i = 0; i < 5; ++i) {
        w.MoveRider({x -= 0.3f, 0});  // riding back: the destination falls behind the camera
        w.Steps(1);
    }
    EXPECT_TRUE(w.right->isPlaying());
    EXPECT_FALSE(w.left->isPlaying());
    // Level with the camera counts as "not to the right".
    w.Steps(1);
    w.cam->SetPosition(w.follow->currentDestination());
    w.MoveRider({x + 1, 0});
    w.Steps(1);
    EXPECT_TRUE(w.left->isPlaying() == false && w.right->isPlaying());
    w.MoveRider({x + 3, 0});
    w.Steps(1);  // the destination (from the previous frame) now lies to the right
    w.Steps(1);
    EXPECT_TRUE(w.left->isPlaying());
    EXPECT_FALSE(w.right->isPlaying());
}

TEST(AnimalCamera, ShakeRunsItsTimeOnceAndIsNotExtended) {
    CameraWorld w;
    w.Announce();
    w.motor->NormalizedVelocity = 1;
    w.Steps(2);
    w.follow->ShakeCam(0.5f, 3);
    EXPECT_FLOAT_EQ(w.noise->amplitudeGain, 3);  // set within the call
    EXPECT_FLOAT_EQ(w.noise->frequencyGain, 3);
    w.Seconds(0.3f);
    w.follow->ShakeCam(2, 5);  // ignored: one is running
    EXPECT_FLOAT_EQ(w.noise->amplitudeGain, 3);
    EXPECT_TRUE(w.follow->shaking());
    EXPECT_FALSE(w.left->isPlaying());  // speed lines stop while it shakes
    EXPECT_FALSE(w.right->isPlaying());
    w.Seconds(0.26f);
    EXPECT_FALSE(w.follow->shaking());
    // It ended at 0.5 s, not later; the speed effects take over again on the next frame.
    w.motor->NormalizedVelocity = 0;
    w.Steps(1);
    EXPECT_FLOAT_EQ(w.noise->amplitudeGain, 0);
    EXPECT_FLOAT_EQ(w.noise->frequencyGain, 1);
}

TEST(AnimalCamera, AShakeEndsWithBothGainsAtZero) {
    CameraWorld w;  // no rider: the shake runs on its own
    w.follow->ShakeCam(0.1f, 2);
    w.Seconds(0.2f);
    EXPECT_FLOAT_EQ(w.noise->amplitudeGain, 0);
    EXPECT_FLOAT_EQ(w.noise->frequencyGain, 0);
    EXPECT_FALSE(w.follow->shaking());
}

}  // namespace

TEST(AnimalCamera, FollowsTheRiderAsDrawnSoTheRiderHoldsStillOnScreen) {
    // 60 frames a second over 50 Hz physics: the stepped pose moves in hops, the drawn one evenly.
    // The camera follows the drawn one, so the rider keeps its place on screen while it rides.
    CameraWorld w;
    w.rb->SetInterpolation(RigidbodyInterpolation2D::Interpolate);
    w.Announce();
    w.rb->SetVelocity({8, 0});
    w.Frames(180);  // the smooth-damp settles on a steady lag
    float lo = 1e9f, hi = -1e9f;
    for (int frame = 0; frame < 60; ++frame) {
        w.Frames(1);
        const float gap = w.cam->position().x - w.rider->transform().shownPosition().x;
        lo = std::min(lo, gap);
        hi = std::max(hi, gap);
    }
    EXPECT_LT(hi - lo, 1e-3f);
}
