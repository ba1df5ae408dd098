// The dotted preview against a real flight: each preview point is where the arrow is at that flight
// time, within the drift of the physics' fixed-step integration (half g dt t) and a small margin.
#include "CombatWorld.h"

#include <cmath>

namespace {

using PreviewFlight = CombatWorld;

TEST_F(PreviewFlight, TheArrowFliesAlongThePreviewUntilItsFirstContact) {
    struct Case {
        Vec2 aim;
        float pull;
    } cases[] = {{{0.6f, 0.8f}, 2}, {{1, 0}, 1}, {{-0.8f, 0.6f}, 1.5f}, {{0.28f, 0.96f}, 1.2f}};
    const float g = std::abs(Physics2D::gravity().y);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aim.x << "," << c.aim.y << " pull " << c.pull);
        bow.currentAmmo = 5;
        bow.IsReady = true;
        AnimalRangeAttack* r = MakeBow({0, 5});
        r->PhysicsLoop(Vec3(c.aim, 0), c.pull, true);
        const std::vector<Vec3> preview = r->LinePositions();
        ASSERT_EQ(preview.size(), 10u);
        r->StartShooting();
        r->StopShooting();
        SceneObject* arrow = r->LastProjectile();
        ASSERT_NE(arrow, nullptr);
        auto* body = arrow->GetComponent<Rigidbody2D>();
        auto* handler = arrow->GetComponent<ProjectileHandler>();
        const int perPoint = static_cast<int>(std::lround(bow.trajectorySettings.spaceBtwPoints / kStep));
        for (std::size_t i = 0; i < preview.size() && handler->IsActive(); ++i) {
            const float t = kStep * perPoint * static_cast<float>(i);
            const Vec2 at = body->position();
            const float tolerance = 0.5f * g * kStep * t + 0.02f;
            EXPECT_NEAR(at.x, preview[i].x, tolerance) << "point " << i;
            EXPECT_NEAR(at.y, preview[i].y, tolerance) << "point " << i;
            Steps(perPoint);
        }
        world.engine.Destroy(&r->gameObject());
        world.engine.Destroy(arrow);
        Steps(1);
    }
}

}  // namespace
