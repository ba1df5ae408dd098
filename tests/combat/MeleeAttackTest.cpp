// The sword and the training dummy: damage in whole points, OnDeath on every hit at or below zero,
// one hit per collider in reach, knockback along the rider's facing, the cool-down.
#include "CombatWorld.h"

namespace {

using MeleeAttack = CombatWorld;

// An attacker at the origin that counts its own weapon events. The subscription captures this, so
// an instance must stay where it was made and not be copied.
class Swordsman {
public:
    Swordsman(Scene& scene, const AnimalAttackData& attack) {
        SceneObject* o = scene.CreateObject("Swordsman");
        melee = o->AddComponent<AnimalMeleeAttack>();
        melee->hitCircleTransform = &o->transform();
        melee->Init(attack);
        // The event comes with complete false when a swing starts and true once it has landed,
        // after the attack delay.
        used =
            melee->OnWeaponUsed.Subscribe([this](Weapon*, bool complete) { (complete ? hits : swings)++; });
    }
    AnimalMeleeAttack* melee;
    int swings = 0, hits = 0;
    Subscription used;
};

TEST_F(MeleeAttack, ADummyCountsDownInWholePointsAndDiesOnEveryHitAtOrBelowZero) {
    SceneObject* target = Box("Dummy", {0.5f, 0}, {0.5f, 1}, true, false, true);
    Dummy* dummy = target->GetComponent<Dummy>();
    int deaths = 0;
    dummy->OnDeath.AddListener([&](const OperationArg&) { ++deaths; });
    // No cool-down, so swings can follow each other every 0.12 s.
    sword.reloadTime = 0;
    Swordsman s(scene(), attack);
    Steps(1);  // the dummy's Start fills its health
    struct Hit {
        int health, deaths;
    } expected[] = {{13, 0}, {6, 0}, {-1, 1}, {-8, 2}};
    for (const Hit& e : expected) {
        s.melee->Attack();
        // Six steps of 0.02 s, just past the attack delay of 0.1 s.
        Seconds(0.12f);
        EXPECT_EQ(dummy->Health(), e.health);
        EXPECT_EQ(deaths, e.deaths);
    }
    EXPECT_EQ(s.swings, 4);
    EXPECT_EQ(s.hits, 4);
}

TEST_F(MeleeAttack, EachColliderInReachIsOneHitAndOnlyDestructibleBodiesArePushed) {
    SceneObject* twoBoxes = Box("TwoBoxes", {0.5f, 0}, {0.3f, 0.3f}, true, false, true);
    // A second collider on the same object, centred about 0.64 from the swordsman and so within
    // the radius of 1. The dummy therefore takes 7 twice from one swing.
    auto* second = twoBoxes->AddComponent<BoxCollider2D>();
    second->SetSize({0.3f, 0.3f});
    second->SetOffset({0, 0.4f});
    SceneObject* crate = Box("Crate", {-0.5f, 0}, {0.3f, 0.3f}, false, true);
    SceneObject* straw = Box("StrawBody", {0, 0.5f}, {0.3f, 0.3f}, false, true, true);
    SceneObject* outOfReach = Box("Far", {3, 0}, {0.3f, 0.3f}, true, false, true);
    Swordsman s(scene(), attack);
    Steps(1);
    s.melee->Attack();
    Seconds(0.12f);
    EXPECT_EQ(twoBoxes->GetComponent<Dummy>()->Health(), 20 - 7 - 7);
    EXPECT_EQ(outOfReach->GetComponent<Dummy>()->Health(), 20);
    // The crate has a body but no Dummy, so the swing must leave it at rest.
    EXPECT_EQ(crate->GetComponent<Rigidbody2D>()->velocity().x, 0);
    EXPECT_EQ(straw->GetComponent<Dummy>()->Health(), 13);
}

TEST_F(MeleeAttack, KnockbackFollowsTheFacing) {
    struct Case {
        bool facingRight;
        float force, expected;
    } cases[] = {{true, 5, 5}, {false, 5, -5}, {true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facingRight);
        sword.KnockbackForce = c.force;
        SceneObject* straw = Box("Straw", {0.3f, 0}, {0.3f, 0.3f}, true, true, true);
        Swordsman s(scene(), attack);
        s.melee->isFacingRight = c.facingRight;
        Steps(1);
        s.melee->Attack();
        Seconds(0.14f);  // past the attack delay
        EXPECT_NEAR(straw->GetComponent<Rigidbody2D>()->velocity().x, c.expected, 1e-4f);  // mass 1
        // Removed so that the next case's swing meets only its own straw.
        world.engine.Destroy(straw);
        Seconds(0.4f);
    }
}

TEST_F(MeleeAttack, ASwingDuringTheCoolDownIsRefused) {
    Swordsman s(scene(), attack);
    s.melee->Attack();
    // Cleared so that the message checked below can only come from the second attack.
    log.Clear();
    s.melee->Attack();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Not ready"));
    EXPECT_EQ(s.swings, 1);
    Seconds(0.32f);  // ready again reloadTime after the swing began
    s.melee->Attack();
    EXPECT_EQ(s.swings, 2);
}

TEST_F(MeleeAttack, NoSwordIsReportedAtInitAndTheAttackStaysInert) {
    // Must be cleared before the Swordsman is built, because its constructor calls Init.
    attack.meleeWeapon = nullptr;
    Swordsman s(scene(), attack);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "No Melee Weapon"));
    s.melee->Attack();
    EXPECT_EQ(s.swings, 0);
}

}  // namespace
