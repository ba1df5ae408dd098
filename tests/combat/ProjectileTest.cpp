// Arrows: launch velocity and alignment, the first contact stops them, solid contacts embed without
// damage, trigger contacts follow the sticky setting and damage each time, 2 s to deactivation.
#include "CombatWorld.h"

#include <cmath>

namespace {

using Projectile = CombatWorld;

// The first check reads the velocity before a step has run, the second reads rotation and velocity
// after one, so the launch and the turning are tested apart.
TEST_F(Projectile, AnArrowStartsAlongItsAimAndTurnsWithItsVelocity) {
    AnimalRangeAttack* r = MakeBow();
    Shoot(*r, {0.6f, 0.8f}, 10);
    SceneObject* arrow = r->LastProjectile();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->transform().rotation(), 0);  // created unrotated
    const Vec2 v = arrow->GetComponent<Rigidbody2D>()->velocity();
    // A pull of 10 would give 60 at 6 per unit of pull, but the weapon caps the speed at 10. The
    // unit aim splits that into 10 * 0.6 = 6 and 10 * 0.8 = 8.
    EXPECT_NEAR(v.x, 6, 1e-4f);
    EXPECT_NEAR(v.y, 8, 1e-4f);
    Steps(1);
    const Vec2 now = arrow->GetComponent<Rigidbody2D>()->velocity();
    EXPECT_NEAR(arrow->transform().rotation(), std::atan2(now.y, now.x) * kRad2Deg, 1e-3f);
    EXPECT_NEAR(arrow->transform().rotation(), 53.13f, 1.0f);  // one step of gravity off atan2(8, 6)
}

struct ContactCase {
    const char* what;
    bool arrowTrigger;
    bool sticky;
    bool targetBody;
    // Embedding is checked twice: the arrow becomes a child of the target and its body turns
    // kinematic.
    bool embeds;
    // One hit costs 7, so 13 means exactly one hit from 20, and 20 means none.
    int health;  // the dummy's after the arrow arrives
};

TEST_F(Projectile, ContactStopsTheArrowAndTheColliderKindDecidesEmbeddingAndDamage) {
    const ContactCase cases[] = {
        {"trigger, sticky: embeds and damages", true, true, false, true, 13},
        {"trigger, not sticky: stops, damages, falls", true, false, false, false, 13},
        {"solid: always embeds, never damages", false, false, false, true, 20},
        {"trigger into a body: embeds as its child", true, true, true, true, 13},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.what);
        bow.projectileSettings.isSticky = c.sticky;
        // Every case shoots the same weapon, and a shot leaves it not ready. Without these two
        // resets the next bow would refuse to draw.
        bow.currentAmmo = 5;
        bow.IsReady = true;
        SceneObject* target = Box("Target", {2, 0}, {0.4f, 2}, false, c.targetBody, true);
        AnimalRangeAttack* r = MakeBow({0, 0});
        Steps(1);
        Shoot(*r, {1, 0}, 2);
        SceneObject* arrow = r->LastProjectile();
        ASSERT_NE(arrow, nullptr);
        // The arrow exists only once it is shot, so its collider kind and gravity are set here,
        // before it reaches the target. Flying level at the capped speed of 10, it covers the 2
        // units in about 0.2 s, well inside the half second below.
        arrow->GetComponent<BoxCollider2D>()->SetTrigger(c.arrowTrigger);
        arrow->GetComponent<Rigidbody2D>()->SetGravityScale(0);
        auto* handler = arrow->GetComponent<ProjectileHandler>();
        Seconds(0.5f);
        EXPECT_FALSE(handler->IsActive());
        EXPECT_EQ(target->GetComponent<Dummy>()->Health(), c.health);
        EXPECT_EQ(arrow->transform().parent() == &target->transform(), c.embeds);
        EXPECT_EQ(arrow->GetComponent<Rigidbody2D>()->isKinematic(), c.embeds);
        EXPECT_LT(std::abs(arrow->GetComponent<Rigidbody2D>()->velocity().x), 1e-4f);
        Seconds(1.8f);  // 2 s after the contact it goes
        EXPECT_FALSE(arrow->activeSelf());
        // An arrow that embedded was the target's child until now, so retiring has to detach it as
        // well as deactivate it.
        EXPECT_EQ(arrow->transform().parent(), nullptr);
        world.engine.Destroy(target);
        world.engine.Destroy(&r->gameObject());
        Steps(1);
    }
}

TEST_F(Projectile, AStoppedArrowDamagesEveryDestructibleItStillTouches) {
    // A sticky arrow would stay embedded in the first box and never fall to the second.
    bow.projectileSettings.isSticky = false;
    SceneObject* first = Box("First", {2, 0}, {0.4f, 0.4f}, false, false, true);
    SceneObject* second = Box("Second", {2, -1.2f}, {0.4f, 0.4f}, false, false, true);
    AnimalRangeAttack* r = MakeBow({0, 0});
    Steps(1);
    Shoot(*r, {1, 0}, 2);
    Seconds(1.0f);  // stops in the first, then falls into the second
    // Gravity stays on here: after about 0.18 s the arrow has dropped some 0.16, still within the
    // first box's half height of 0.2. Each box ends at 20 - 7 = 13, so touching one for several
    // steps counts as a single hit.
    EXPECT_EQ(first->GetComponent<Dummy>()->Health(), 13);
    EXPECT_EQ(second->GetComponent<Dummy>()->Health(), 13);
}

TEST_F(Projectile, KnockbackIsHorizontalAndANegativeForceGivesNone) {
    struct Case {
        float force, expected;
    } cases[] = {{2, 2}, {0, 0}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.force);
        bow.KnockbackForce = c.force;
        // Only readiness is reset: the three shots fit into the five arrows the bow starts with.
        bow.IsReady = true;
        SceneObject* target = Box("Target", {2, 0}, {0.4f, 2}, false, true, true);
        AnimalRangeAttack* r = MakeBow({0, 0});
        Steps(1);
        Shoot(*r, {1, 0}, 1);
        r->LastProjectile()->GetComponent<Rigidbody2D>()->SetGravityScale(0);
        Seconds(0.6f);
        const Vec2 v = target->GetComponent<Rigidbody2D>()->velocity();
        // A force of 2 leaves the target moving at 2 along x. A force of -3 counts as 0 and must
        // not pull the target back towards the bow.
        EXPECT_NEAR(v.x, c.expected, 1e-3f);
        EXPECT_NEAR(v.y, 0, 1e-3f);
        world.engine.Destroy(target);
        world.engine.Destroy(&r->gameObject());
        Steps(1);
    }
}

}  // namespace
