// Parallax layers against a main camera moved by hand between frames: offsets for several factors
// and camera positions, the repeat jump both ways, the repeat length, following.
#include "EngineFixture.h"
#include "platform/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "world/Parallax.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

namespace {

struct LayerWorld : EngineFixture {
    Transform* cam = nullptr;
    LayerWorld() {
        SceneObject* m = scene.CreateObject("Main Camera");
        m->SetTag("MainCamera");
        m->AddComponent<Camera>();
        cam = &m->transform();
        cam->SetPosition({0, 0, -10});
    }
    // A layer at (x, 3, 7); with `spriteWidth` > 0 it carries a sprite that wide.
    Parallax* Layer(float x, const std::function<void(Parallax&)>& set, float spriteWidth = 0) {
        engine.BeginActivationBatch();
        SceneObject* o = scene.CreateObject("Layer");
        o->transform().SetPosition({x, 3, 7});
        if (spriteWidth > 0) {
            // "sky" is 2 units wide: scaled to the width asked for.
            o->AddComponent<SpriteRenderer>()->sprite = "sky";
            o->transform().SetLocalScale({spriteWidth / 2, 1, 1});
        }
        Parallax* p = o->AddComponent<Parallax>();
        set(*p);
        engine.EndActivationBatch();
        return p;
    }
    void CameraAt(float x) {
        cam->SetPosition({x, cam->position().y, -10});
        Frames(1);
    }
};

TEST(Parallax, LayerSitsAtItsFractionOfTheCameraX) {
    // factor, reversed, camera x -> layer x (anchor 5, no repetition)
    const std::tuple<float, bool, float, float> cases[] = {
        {0, false, 100, 5},   {0.5f, false, 10, 10},  {0.5f, false, -10, 0}, {1, false, 40, 45},
        {0.25f, true, 20, 0}, {0.8f, false, 2.5f, 7}, {1, true, 3, 2},
    };
    for (auto [factor, reverse, camX, want] : cases) {
        LayerWorld w;
        // Bindings are captured by name (clang 14, the browser build's compiler, cannot capture them).
        Parallax* p = w.Layer(5, [factor = factor, reverse = reverse](Parallax& l) {
            l.ParallaxEffect = factor;
            l.isReverse = reverse;
        });
        w.CameraAt(camX);
        const Vec3 at = p->transform().position();
        EXPECT_NEAR(at.x, want, 1e-4f) << "factor " << factor << " reverse " << reverse << " camera " << camX;
        EXPECT_EQ(at.y, 3);  // only x ever changes
        EXPECT_EQ(at.z, 7);
    }
}

TEST(Parallax, FactorOneKeepsAFixedOffsetFromTheCamera) {
    LayerWorld w;
    Parallax* p = w.Layer(4, [](Parallax& l) { l.ParallaxEffect = 1; });
    for (float x : {0.0f, 7.5f, 123.0f, -40.0f}) {
        w.CameraAt(x);
        EXPECT_NEAR(p->transform().position().x - x, 4, 1e-3f);
    }
}

TEST(Parallax, RepeatingLayerJumpsOneLengthEachWay) {
    // Factor 0, length 20, padding 10, anchor 0: forward jumps once camX + 10 passes anchor + 20.
    LayerWorld w;
    Parallax* p = w.Layer(0, [](Parallax& l) {
        l.isReapting = true;
        l.manualLength = 20;
    });
    const std::pair<float, float> forward[] = {{5, 0}, {10, 0}, {10.5f, 20}, {30, 20}, {31, 40}, {51, 60}};
    for (auto [camX, anchor] : forward) {
        w.CameraAt(camX);
        EXPECT_FLOAT_EQ(p->StartPos(), anchor) << "camera " << camX;
    }
    // The layer itself takes the new anchor on the next late update.
    w.CameraAt(51);
    EXPECT_FLOAT_EQ(p->transform().position().x, 60);
    // Back: one jump once camX + 10 falls below anchor - 20.
    const std::pair<float, float> back[] = {{40, 60}, {30.5f, 60}, {29, 40}, {0, 20}, {-20, 0}, {-31, -20}};
    for (auto [camX, anchor] : back) {
        w.CameraAt(camX);
        EXPECT_FLOAT_EQ(p->StartPos(), anchor) << "camera " << camX;
    }
}

TEST(Parallax, RepeatTestUsesTheUnreversedCameraTerm) {
    // Factor 0.5: temp = camX * 0.5 + padding, also with the layer reversed.
    for (bool reverse : {false, true}) {
        LayerWorld w;
        Parallax* p = w.Layer(0, [&](Parallax& l) {
            l.ParallaxEffect = 0.5f;
            l.isReapting = true;
            l.isReverse = reverse;
            l.manualLength = 10;
            l.padding = 0;
        });
        w.CameraAt(21);  // temp 10.5 > 0 + 10
        EXPECT_FLOAT_EQ(p->StartPos(), 10) << reverse;
        EXPECT_FLOAT_EQ(p->transform().position().x, reverse ? -10.5f : 10.5f) << reverse;
    }
}

TEST(Parallax, RepeatLengthComesFromTheSpriteUnlessSetByHand) {
    // sprite width, manualLength -> length
    const std::tuple<float, float, float> cases[] = {{20, -1, 20}, {20, 15, 15}, {0, 12, 12}, {0, -1, -1}};
    for (auto [width, manual, want] : cases) {
        LayerWorld w;
        Parallax* p = w.Layer(
            0,
            [manual = manual](Parallax& l) {
                l.isReapting = true;
                l.manualLength = manual;
            },
            width);
        w.Frames(1);
        EXPECT_NEAR(p->Length(), want, 1e-4f) << "width " << width << " manual " << manual;
    }
    // Not repeating: no length is taken.
    LayerWorld w;
    Parallax* p = w.Layer(
        0, [](Parallax& l) { l.manualLength = 15; }, 20);
    w.Frames(1);
    EXPECT_FLOAT_EQ(p->Length(), 0);
}

TEST(Parallax, ALayerWithoutAPositiveLengthDoesNotRepeat) {
    LayerWorld w;
    Parallax* p = w.Layer(0, [](Parallax& l) {
        l.isReapting = true;
        l.manualLength = -1;  // and no sprite
    });
    for (float x : {0.0f, 50.0f, 500.0f}) w.CameraAt(x);
    EXPECT_FLOAT_EQ(p->StartPos(), 0);
    EXPECT_FLOAT_EQ(p->transform().position().x, 0);
}

TEST(Parallax, ALayerOutlivingItsCameraStaysWhereItWas) {
    LayerWorld w;
    Parallax* p = w.Layer(0, [](Parallax& l) { l.ParallaxEffect = 0.5f; });
    w.CameraAt(10);
    w.engine.Destroy(&w.cam->gameObject());
    w.Frames(3);
    EXPECT_FLOAT_EQ(p->transform().position().x, 5);
}

TEST(Parallax, FollowingLayerKeepsTheCameraXAndIgnoresTheRest) {
    LayerWorld w;
    Parallax* p = w.Layer(5, [](Parallax& l) {
        l.isFollow = true;
        l.ParallaxEffect = 0.3f;
        l.isReverse = true;
        l.isReapting = true;
        l.manualLength = 2;
    });
    for (float x : {3.0f, 40.0f, -12.0f}) {
        w.CameraAt(x);
        EXPECT_EQ(p->transform().position(), (Vec3{x, 3, 7}));
        EXPECT_FLOAT_EQ(p->StartPos(), 5);
    }
}

// A layer is moved only when the camera moved: its copies (children) hear of nothing otherwise.
TEST(Parallax, ALayerIsChangedOnlyWhenTheCameraMoves) {
    const std::tuple<const char*, bool, float> cases[] = {{"parallax", false, 0.4f}, {"following", true, 0}};
    for (auto [what, follow, factor] : cases) {
        LayerWorld w;
        Parallax* p = w.Layer(5, [follow = follow, factor = factor](Parallax& l) {
            l.isFollow = follow;
            l.ParallaxEffect = factor;
        });
        Transform* copy = &w.scene.CreateObject("Copy", &p->transform())->transform();
        w.CameraAt(8);
        const std::uint32_t layer = p->transform().version(), child = copy->version();
        w.CameraAt(8);
        w.Frames(2);
        EXPECT_EQ(p->transform().version(), layer) << what;
        EXPECT_EQ(copy->version(), child) << what;
        w.CameraAt(9);
        EXPECT_NE(copy->version(), child) << what;
        EXPECT_NEAR(p->transform().position().x, follow ? 9 : 5 + 9 * factor, 1e-4f) << what;
    }
}

}  // namespace
