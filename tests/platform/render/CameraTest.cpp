/*
 * Checks how a camera converts between world and screen points, which screen size it uses, and
 * which camera counts as the main one. The first two tests pass explicit pixel sizes, so their
 * results don't depend on the current render target, while the third leaves the size out and
 * follows that target. The last test is one running sequence: each expectation relies on the tags
 * and enabled states left by the steps before it.
 */
#include "EngineFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Screen.h"

#include <gtest/gtest.h>

namespace {

class CameraTest : public ::testing::Test, public EngineFixture {};

TEST_F(CameraTest, WorldToScreenAndBackRoundTrips) {
    Camera* cam = scene.CreateObject("Cam")->AddComponent<Camera>();
    const float sizes[] = {1, 5, 6.5f, 10, 40};
    const std::pair<int, int> screens[] = {{1280, 720}, {720, 1280}, {1920, 1080}, {333, 777}};
    const Vec3 points[] = {{0, 0, 0}, {3.25f, -2, 0}, {-100, 40, 5}, {0.001f, 12, -3}};
    for (float size : sizes)
        for (auto [w, h] : screens)
            for (float turn : {0.0f, 17.0f}) {
                cam->orthographicSize = size;
                cam->transform().SetPosition({4, -2, -10});
                cam->transform().SetRotation(turn);
                for (Vec3 p : points) {
                    // The z of the screen point carries the depth, which lets the way back recover
                    // the world z: a point at z 5 seen from -10 has depth 15.
                    const Vec3 s = cam->WorldToScreenPoint(p, w, h);
                    const Vec3 back = cam->ScreenToWorldPoint(s, w, h);
                    // Float error grows with the coordinates, so {-100, 40} is allowed 0.014,
                    // while points near the origin keep the floor of 1e-4.
                    const float tol = 1e-4f * std::max(1.0f, std::abs(p.x) + std::abs(p.y));
                    EXPECT_NEAR(back.x, p.x, tol) << size << " " << w << "x" << h;
                    EXPECT_NEAR(back.y, p.y, tol);
                    EXPECT_NEAR(back.z, p.z, 1e-5f);
                }
            }
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheVisibleHeight) {
    Camera* cam = scene.CreateObject("Cam")->AddComponent<Camera>();
    cam->transform().SetPosition({10, 20, -10});
    cam->orthographicSize = 6;
    // The camera's position is the centre of the screen, origin bottom-left.
    Vec3 c = cam->WorldToScreenPoint({10, 20, 0}, 1280, 720);
    EXPECT_FLOAT_EQ(c.x, 640);
    EXPECT_FLOAT_EQ(c.y, 360);
    EXPECT_FLOAT_EQ(c.z, 10);  // distance in front of the camera
    Vec3 top = cam->WorldToScreenPoint({10, 26, 0}, 1280, 720);
    EXPECT_FLOAT_EQ(top.y, 720);
    Vec3 bottomLeft = cam->ScreenToWorldPoint({0, 0, 10}, 1280, 720);
    // Half the width is 6 * 1280 / 720, about 10.67, so the left edge lies near x = -0.67; the
    // bottom is 20 - 6 = 14.
    EXPECT_NEAR(bottomLeft.x, 10 - 6 * 1280.0f / 720.0f, 1e-4f);
    EXPECT_NEAR(bottomLeft.y, 14, 1e-4f);
    EXPECT_NEAR(bottomLeft.z, 0, 1e-6f);
    // A nonsensical size does not produce infinities.
    cam->orthographicSize = 0;
    EXPECT_TRUE(Mathf::IsFinite(cam->WorldToScreenPoint({11, 20, 0}, 1280, 720)));
}

TEST_F(CameraTest, ProjectionFollowsTheScreenTheRendererDrawsTo) {
    Camera* cam = scene.CreateObject("Cam")->AddComponent<Camera>();
    EXPECT_EQ(cam->pixelWidth(), 1280);  // the headless virtual screen
    EXPECT_EQ(cam->pixelHeight(), 720);
    engine.Module<RenderModule>().UseOffscreen(400, 300);
    EXPECT_EQ(Screen::width(), 400);
    // The target was resized after the camera was made, so a width kept from creation would give
    // 640 here, not 200.
    EXPECT_FLOAT_EQ(cam->WorldToScreenPoint({0, 0, 0}).x, 200);
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheFirstEnabled) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* a = scene.CreateObject("A")->AddComponent<Camera>();
    Camera* b = scene.CreateObject("B")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), a);
    b->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), b);
    a->gameObject().SetTag("MainCamera");  // both tagged: the first enabled
    EXPECT_EQ(Camera::main(), a);
    a->gameObject().SetTag("Untagged");
    EXPECT_EQ(Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(Camera::main(), a);
    b->SetEnabled(true);  // enabled last, but tagged
    EXPECT_EQ(Camera::main(), b);
    b->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), a);
    // Makes b the main camera again; otherwise a would already be the answer and the destruction
    // below would prove nothing.
    b->gameObject().SetActive(true);
    engine.Destroy(b);
    Frames(1);
    EXPECT_EQ(Camera::main(), a);
    engine.Destroy(&a->gameObject());
    Frames(1);
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
