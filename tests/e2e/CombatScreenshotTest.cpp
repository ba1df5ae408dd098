// Screenshots of combat on the shipped Level1, read back from the PNG files the renderer writes:
// the drawn bow's dotted arc lies where the camera projects the preview, and a shot arrow shows its
// red fletching where it sticks in the practice dummy.
#include "combat/AnimalRangeAttack.h"
#include "e2e/ReadPng.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderModule.h"
#include "rider/AnimalController.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

bool Near(Rgba8 a, Color b, int tolerance) {
    const Rgba8 c = Rgba8::From(b);
    return std::abs(a.r - c.r) <= tolerance && std::abs(a.g - c.g) <= tolerance &&
           std::abs(a.b - c.b) <= tolerance;
}

class CombatScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Module<Input>();
        render = &engine.Module<RenderModule>();
        ASSERT_TRUE(render->UseOffscreen(1280, 720));
        ASSERT_TRUE(library.Open(fs::path(SUNDOWN_SOURCE_DIR) / "content")) << library.problems().Summary();
        engine.Module<SceneManager>().SetContent(&library);
        ASSERT_TRUE(engine.Module<SceneManager>().LoadSceneNow("Level1"));
        SceneObject* rider = engine.ActiveScene().Find("Rider");
        ASSERT_NE(rider, nullptr);
        controller = rider->GetComponent<AnimalController>();
        bow = rider->GetComponent<AnimalRangeAttack>();
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(bow, nullptr);
        fs::create_directories(dir);
        for (int i = 0; i < 120; ++i) engine.Frame(1.0f / 60);  // the rider and the camera settle
    }
    void TearDown() override {
        if (!std::getenv("KEEP_SHOTS")) fs::remove_all(dir);
    }

    // The input mapping writes the drag panel's aim after the rider's loop of each frame; writing
    // ours before each frame stands in for a finger holding that aim.
    void Frame() {
        if (aiming) {
            controller->shootDirection = aim;
            controller->shootForce = pull;
        }
        engine.Frame(1.0f / 60);
    }
    Image Shot(const std::string& name) {
        render->RequestScreenshot(dir / name);
        Frame();
        return ReadPng(dir / name);
    }
    // Whether the shot shows about `colour` within two pixels of where a world point lands (the
    // rasteriser may round a small shape a pixel or two off this arithmetic); false off the shot.
    static bool Shows(const Image& shot, Vec2 world, Color colour, int tolerance) {
        const Vec3 s = Camera::main()->WorldToScreenPoint({world.x, world.y, 0}, shot.width(), shot.height());
        if (s.x < 2 || s.y < 2 || s.x >= shot.width() - 2 || s.y >= shot.height() - 2) return false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (Near(shot.AtFromBottom(static_cast<int>(s.x) + dx, static_cast<int>(s.y) + dy), colour,
                         tolerance))
                    return true;
        return false;
    }
    // Whether the second shot is clearly lighter than the first within two pixels of a world point:
    // the line's cream dots fade towards their end, so they lighten what is behind them rather than
    // match one colour.
    static bool Lightened(const Image& first, const Image& second, Vec2 world) {
        const Vec3 s =
            Camera::main()->WorldToScreenPoint({world.x, world.y, 0}, first.width(), first.height());
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = static_cast<int>(s.x) + dx, y = static_cast<int>(s.y) + dy;
                const Rgba8 a = first.AtFromBottom(x, y), b = second.AtFromBottom(x, y);
                if ((b.r + b.g + b.b) - (a.r + a.g + a.b) > 120) return true;
            }
        return false;
    }
    static bool OnShot(const Image& shot, Vec2 world) {
        const Vec3 s = Camera::main()->WorldToScreenPoint({world.x, world.y, 0}, shot.width(), shot.height());
        return s.x >= 2 && s.y >= 2 && s.x < shot.width() - 2 && s.y < shot.height() - 2;
    }

    ContentLibrary library;  // outlives the engine
    Engine engine;
    RenderModule* render = nullptr;
    AnimalController* controller = nullptr;
    AnimalRangeAttack* bow = nullptr;
    bool aiming = false;
    Vec2 aim;
    float pull = 0;
    fs::path dir = fs::temp_directory_path() / ("sundown-combat-shot-" + std::to_string(::getpid()));
};

TEST_F(CombatScreenshot, TheDrawnBowShowsItsDottedArcAndTheArrowSticksInTheDummy) {
    const Image before = Shot("before.png");
    aiming = true;
    aim = Vec2{0.96f, -0.29f}.Normalized();
    pull = 1.04f;
    controller->StartShooting();
    Frame();  // the aim reaches the bow
    const Image drawn = Shot("drawn.png");
    ASSERT_EQ(drawn.width(), 1280);

    // The dots sit every dotSpacing along the preview's path; along its first half each must lighten
    // the scene where it lies.
    const LineRenderer* line = engine.ActiveScene().Find("TrajectoryLine")->GetComponent<LineRenderer>();
    ASSERT_TRUE(line->enabled());
    const auto& points = line->positions();
    ASSERT_GE(points.size(), 10u);
    float total = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        total += Vec2::Distance(points[i - 1].xy(), points[i].xy());
    int checked = 0, lit = 0;
    float s = 0, walked = 0;
    for (std::size_t i = 1; i < points.size() && s < total * 0.5f; ++i) {
        const Vec2 a = points[i - 1].xy(), b = points[i].xy();
        const float len = Vec2::Distance(a, b);
        for (; s <= walked + len && s < total * 0.5f; s += line->dotSpacing) {
            const Vec2 p = Mathf::Lerp(a, b, len > 0 ? (s - walked) / len : 0);
            if (!OnShot(drawn, p)) continue;
            ++checked;
            if (Lightened(before, drawn, p)) ++lit;
        }
        walked += len;
    }
    EXPECT_GE(checked, 5);
    EXPECT_GE(lit * 10, checked * 8) << lit << " of " << checked << " dots seen";

    controller->StopShooting();
    aiming = false;
    for (int i = 0; i < 30; ++i) Frame();
    SceneObject* arrow = bow->LastProjectile();
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(arrow->transform().parent(), nullptr)
        << arrow->transform().position().x << "," << arrow->transform().position().y;
    EXPECT_EQ(arrow->transform().parent()->gameObject().name, "PracticeDummy");
    const Image stuck = Shot("stuck.png");
    int red = 0;
    for (Vec3 local :
         {Vec3{-0.33f, 0.035f}, Vec3{-0.33f, -0.035f}, Vec3{-0.36f, 0.04f}, Vec3{-0.36f, -0.04f}}) {
        const Vec2 p = arrow->transform().TransformPoint(local).xy();
        if (Shows(stuck, p, Color::Hex(0xC0392B), 50) && !Shows(before, p, Color::Hex(0xC0392B), 50)) ++red;
    }
    EXPECT_GE(red, 2) << "the arrow's fletching is not where the arrow is";
}

}  // namespace
