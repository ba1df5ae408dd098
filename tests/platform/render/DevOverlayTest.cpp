#include "RenderFixture.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/DevOverlay.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

namespace {

class DevOverlayTest : public ::testing::Test, public RenderFixture {
protected:
    const Rgba8 bg = Rgba8::From(Color::Hex(0x102030));
    int Changed(const Image& a, const Image& b, int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) n += a.At(x, y) == b.At(x, y) ? 0 : 1;
        return n;
    }
};

TEST_F(DevOverlayTest, ShowsTimingsSceneTreeAndPhysicsOverTheFrame) {
    render.SetDrawEveryFrame(true);
    // Objects with many kinds of field for the panel, and a collider for the physics drawing
    // (static, so the frames before and after compare).
    SceneObject* box = scene.CreateObject("Box");
    box->transform().SetPosition({3, 0, 0});
    box->AddComponent<BoxCollider2D>();
    SceneObject* body = scene.CreateObject("Body");
    body->transform().SetPosition({-30, 0, 0});
    body->AddComponent<Rigidbody2D>();
    box->AddComponent<SpriteRenderer>()->sprite = "crate";
    scene.CreateObject("Line")->AddComponent<LineRenderer>();
    SceneObject* effect = scene.CreateObject("Effect");
    effect->transform().SetPosition({-30, 0, 0});  // its particles move: out of the picture
    effect->AddComponent<ParticleSystem>();
    Frames(2);
    Image plain;
    ASSERT_TRUE(render.Capture(plain));

    DevOverlay* overlay = render.overlay();
    ASSERT_NE(overlay, nullptr);
    overlay->SetVisible(true);
    Frames(3);
    Image shown;
    ASSERT_TRUE(render.Capture(shown));
    // The frame-time window sits at the top-left; the physics outline around the box.
    EXPECT_GT(Changed(plain, shown, 10, 10, 200, 60), 2000);
    const Vec3 corner = camera->WorldToScreenPoint({3.5f, 0.5f, 0});
    const int cx = static_cast<int>(corner.x), cy = shown.height() - 1 - static_cast<int>(corner.y);
    EXPECT_GT(Changed(plain, shown, cx - 3, cy - 3, 7, 7), 0);

    overlay->SetPhysicsShapes(false);
    overlay->SetVisible(false);
    Frames(1);
    Image hidden;
    ASSERT_TRUE(render.Capture(hidden));
    EXPECT_EQ(Changed(plain, hidden, 0, 0, hidden.width(), hidden.height()), 0);
}

// Tall enough for the scene window's rows.
class DevOverlaySelection : public ::testing::Test, public RenderFixture {
protected:
    DevOverlaySelection() : RenderFixture(640, 480) {}
};

TEST_F(DevOverlaySelection, AClickInTheSceneTreeSelectsAnObjectAndItStaysSelected) {
    render.SetDrawEveryFrame(true);
    scene.CreateObject("Alpha");
    scene.CreateObject("Beta");
    DevOverlay* overlay = render.overlay();
    ASSERT_NE(overlay, nullptr);
    overlay->SetVisible(true);
    Frames(2);
    const auto click = [&](int x, int y, Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        overlay->HandleEvent(e);
        Frames(1);
    };
    // Up the scene window's rows until one selects an object (the rows' height is the font's); from
    // below, since a click on the scene's own row would fold the tree.
    for (int y = 320; y > 200 && !overlay->selection(); y -= 4) {
        click(60, y, SDL_MOUSEBUTTONDOWN);
        click(60, y, SDL_MOUSEBUTTONUP);
    }
    ASSERT_NE(overlay->selection(), nullptr) << "no row of the scene tree selected anything";
    SceneObject* picked = overlay->selection();
    Frames(3);
    EXPECT_EQ(overlay->selection(), picked) << "the selection outlives the frame it was made in";
    picked->scene().DestroyImmediate(picked);
    Frames(1);
    EXPECT_EQ(overlay->selection(), nullptr) << "a destroyed object is no longer selected";
}

}  // namespace
