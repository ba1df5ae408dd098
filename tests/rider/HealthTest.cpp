/*
 * Checks how the rider's health module takes damage, heals, revives and switches ragdolls on. The
 * fixture builds a rider in a stepped physics world and records each OnDamage call as a Report; a
 * test adjusts data, calls Init, hurts the rider by a direct call or by contact, and compares the
 * recorded reports. Contacts and cool-downs need frames to run, so the order of hits and Seconds
 * calls is part of each case. Two parameterised suites reuse the fixture for hazards and for
 * impacts.
 */
#include "EngineFixture.h"
#include "platform/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody2D.h"
#include "rider/AnimalData.h"
#include "rider/AnimalHealth.h"
#include "rider/Damageable.h"
#include "rider/RagDoll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kDamageLayer = 8;

// The fields follow the argument order of OnDamage. Equality compares hitBy as a pointer, so an
// expected report must name the very object that did the damage, not one with the same name.
struct Report {
    int currentHealth;
    int damage;
    bool isDead;
    SceneObject* hitBy;
    bool operator==(const Report&) const = default;
};
// GoogleTest prints a failed comparison through this operator; a hit without a source has a null
// hitBy and prints "none".
std::ostream& operator<<(std::ostream& os, const Report& r) {
    return os << "(" << r.currentHealth << ", " << r.damage << ", " << r.isDead << ", "
              << (r.hitBy ? r.hitBy->name : std::string("none")) << ")";
}

// A rider body in a real physics world, without gravity so contacts happen only where a test puts
// them, carrying the health module and recording every OnDamage.
class HealthWorld : public EngineFixture {
public:
    AnimalHealthData data;
    SceneObject* rider = nullptr;
    Rigidbody2D* body = nullptr;
    AnimalHealth* health = nullptr;
    std::vector<Report> reports;
    // Declared after reports, so it is destroyed first and the list its callback writes to is
    // still there at that point.
    Subscription listener;

    // Leaves Init to the test, which can then change data or pass no body. Full health of 10 makes
    // the arithmetic easy to follow: each point is a tenth in the damage event checks.
    HealthWorld() {
        Physics2D::ResetSettings();
        engine.Module<PhysicsModule>();
        data.health = 10;
        data.cooldownTime = 1;
        data.DamageLayers = LayerMask::Of(kDamageLayer);
        rider = scene.CreateObject("Rider");
        body = rider->AddComponent<Rigidbody2D>();
        body->SetGravityScale(0);
        rider->AddComponent<BoxCollider2D>();
        health = rider->AddComponent<AnimalHealth>();
        listener = health->OnDamage.Subscribe([this](int h, int d, bool dead, SceneObject* by) {
            reports.push_back({h, d, dead, by});
        });
    }
    // The physics settings are static and outlive the fixture, so they are reset on the way out as
    // well as on the way in.
    ~HealthWorld() { Physics2D::ResetSettings(); }

    void Init() { health->Init(body, data); }
    // Rounds to whole frames at 60 per second, so a float product that lands just under a whole
    // number does not lose a frame: 0.9 s is 54 frames.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60))); }

    // A box on the damage layer at `at`, with a Damageable unless `damage` is negative.
    SceneObject* Hazard(const std::string& name, Vec2 at, int damage, bool trigger = true,
                        bool singleUse = false, int layer = kDamageLayer) {
        SceneObject* o = scene.CreateObject(name);
        o->SetLayer(layer);
        o->transform().SetPosition({at.x, at.y, 0});
        o->AddComponent<BoxCollider2D>()->SetTrigger(trigger);
        // Zero still adds a Damageable, one that deals nothing; only a negative amount leaves the
        // component off.
        if (damage >= 0) {
            auto* d = o->AddComponent<Damageable>();
            d->damageAmount = damage;
            d->singleUse = singleUse;
        }
        return o;
    }
    // A heavy body sliding towards the rider from the left at `speed`.
    SceneObject* Rock(float speed, int layer = 0) {
        SceneObject* o = scene.CreateObject("Rock");
        o->SetLayer(layer);
        // With no gravity the rock keeps its height and meets the rider head-on. The slowest one
        // used here, at speed 2, could cover 4 units in the 2 s the tests run, more than the 3
        // units to x 0.
        o->transform().SetPosition({-3, 0, 0});
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->SetGravityScale(0);
        rb->SetMass(10);
        rb->SetVelocity({speed, 0});
        o->AddComponent<BoxCollider2D>();
        return o;
    }
};

class Health : public ::testing::Test, public HealthWorld {};

TEST_F(Health, NothingAppliesBeforeInit) {
    // The hazard overlaps the rider from the start, so the frames below try damage by contact as
    // well as the direct call.
    Hazard("Cactus", {0, 0}, 3);
    health->TakeDamage(5, nullptr);
    Seconds(0.5f);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(health->CurrentHealth(), 0);
    EXPECT_FALSE(health->CanDamage());
}

TEST_F(Health, WeaponDamageIsTruncatedAndReported) {
    SceneObject* arrow = scene.CreateObject("Arrow");
    struct Case {
        float damage;
        Transform* source;
        Report expected;
    };
    const Case cases[] = {
        {2.9f, &arrow->transform(), {8, 2, false, arrow}},  // a projectile of 2.9 removes 2
        {15, nullptr, {0, 15, true, nullptr}},              // lethal: health 0, the full damage
        {10, nullptr, {0, 10, true, nullptr}},              // exactly lethal
        {0.99f, nullptr, {10, 0, false, nullptr}},          // truncates to nothing, still reported
        {NAN, nullptr, {10, 0, false, nullptr}},            // not a number: no damage
        {1e30f, nullptr, {0, 2147483647, true, nullptr}},   // saturates instead of overflowing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "damage " << c.damage);
        // No frames run between cases, so the last hit's cool-down, and after a lethal case the
        // dead flag, would carry over. A new Init gives each case a living rider with 10 health
        // that can be hurt.
        Init();
        reports.clear();
        health->TakeDamage(c.damage, c.source);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], c.expected);
        EXPECT_EQ(health->IsDead(), c.expected.isDead);
    }
}

// Dropped hits do not extend the cool-down. The first hit starts 1 s; the one at 0.9 s is ignored,
// and if it had restarted the wait, the hit at 1.1 s would be lost too. That last hit takes 9 down
// to 5.
TEST_F(Health, CoolDownDropsDamageSilentlyUntilItEnds) {
    Init();
    health->TakeDamage(1, nullptr);
    EXPECT_FALSE(health->CanDamage());
    health->TakeDamage(4, nullptr);
    Seconds(0.9f);
    health->TakeDamage(4, nullptr);
    EXPECT_EQ(reports, (std::vector<Report>{{9, 1, false, nullptr}}));
    Seconds(0.2f);
    EXPECT_TRUE(health->CanDamage());
    health->TakeDamage(4, nullptr);
    EXPECT_EQ(reports.back(), (Report{5, 4, false, nullptr}));
}

// Even a cool-down of zero holds for the rest of the frame, so two hits in the same frame count as
// one; a single frame later the rider can be hurt again.
TEST_F(Health, ZeroCoolDownBlocksUntilALaterFrame) {
    data.cooldownTime = 0;
    Init();
    health->TakeDamage(1, nullptr);
    health->TakeDamage(1, nullptr);
    EXPECT_EQ(reports.size(), 1u);
    Frames(1);
    health->TakeDamage(1, nullptr);
    EXPECT_EQ(reports.size(), 2u);
}

// An entry fires when remaining health divided by full health is at or below its minDamage, and
// isTriggered then keeps it from firing again.
TEST_F(Health, DamageEventsFireOnceInListOrder) {
    std::vector<std::string> fired;
    for (float level : {0.5f, 0.3f, 0.1f}) {
        DamageEvents entry;
        entry.minDamage = level;
        entry.DamageEvent.AddListener(
            [&fired, level](const OperationArg&) { fired.push_back(std::to_string(level)); });
        health->damageEvents.push_back(std::move(entry));
    }
    DamageEvents silent;  // no listeners: still marked fired
    silent.minDamage = 0.9f;
    health->damageEvents.push_back(std::move(silent));
    Init();

    LogCapture log;
    // At 0.2 the entries for 0.5, 0.3 and 0.9 are reached and the one for 0.1 is not, which gives
    // the three "damaged" lines counted below.
    health->TakeDamage(8, nullptr);  // 2 / 10 = 0.2
    EXPECT_EQ(fired, (std::vector<std::string>{std::to_string(0.5f), std::to_string(0.3f)}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "percent 0.2 and minDamage 0.5"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "percent 0.2 and minDamage 0.1"));
    EXPECT_EQ(log.Count(LogLevel::Info), 7u);  // four checks, three "damaged"
    EXPECT_TRUE(health->damageEvents[3].isTriggered);
    EXPECT_FALSE(health->damageEvents[2].isTriggered);

    // Healing neither runs the check nor re-arms fired entries.
    log.Clear();
    health->AddHealth(5);
    EXPECT_EQ(log.Count(LogLevel::Info), 0u);
    Seconds(1.1f);
    // Healing took 2 up to 7 first. Equality is enough to fire: 1 / 10 meets the 0.1 entry, while
    // the three already triggered stay quiet, so fired grows by one only.
    health->TakeDamage(6, nullptr);  // 7 - 6 = 1: 0.1 reached
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired.back(), std::to_string(0.1f));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "percent 0.1 and minDamage 0.1"));
}

// The event check sees 10 - 15 = -5, a fraction of -0.5, while the report carries health held at
// 0. Once the cool-down is over, a dead rider still reports further hits.
TEST_F(Health, LethalHitLetsTheEventsSeeTheRawValueAndDeathDoesNotStopDamage) {
    DamageEvents entry;
    entry.minDamage = 0.5f;
    health->damageEvents.push_back(std::move(entry));
    Init();
    LogCapture log;
    health->TakeDamage(15, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "percent -0.5 and minDamage 0.5"));
    EXPECT_EQ(reports.back(), (Report{0, 15, true, nullptr}));
    Seconds(1.1f);
    health->TakeDamage(3, nullptr);
    EXPECT_EQ(reports.back(), (Report{0, 3, true, nullptr}));
}

// Healing is reported through OnDamage too, with damage 0 and no source. After the lethal hit,
// healing by 4 lifts health from 0 to 4 but leaves isDead true; only Revive is shown to clear it.
TEST_F(Health, HealingCapsAtFullHealthDuringACoolDownAndKeepsTheDeadFlag) {
    Init();
    health->TakeDamage(2, nullptr);
    health->AddHealth(5);  // 8 + 5, capped
    EXPECT_EQ(reports.back(), (Report{10, 0, false, nullptr}));
    health->AddHealth(2147483647);  // no overflow past the cap
    EXPECT_EQ(reports.back(), (Report{10, 0, false, nullptr}));
    Seconds(1.1f);
    health->TakeDamage(20, nullptr);
    health->AddHealth(4);
    EXPECT_EQ(reports.back(), (Report{4, 0, true, nullptr}));
}

TEST_F(Health, ReviveRestoresHealthEvenDuringACoolDown) {
    int revived = 0;
    health->ReviveEvent.AddListener([&revived](const OperationArg&) { ++revived; });
    DamageEvents entry;
    entry.minDamage = 0.5f;
    health->damageEvents.push_back(std::move(entry));
    Init();
    health->TakeDamage(12, nullptr);
    // Revive lifts the block at once although the first hit's timer has not run out. That is why
    // both one-point hits below land in the same frame, 10 to 9 to 8. Damage events stay marked as
    // fired.
    health->Revive();
    EXPECT_EQ(reports.back(), (Report{10, 0, false, nullptr}));
    EXPECT_EQ(revived, 1);
    EXPECT_FALSE(health->IsDead());
    EXPECT_TRUE(health->CanDamage());
    EXPECT_TRUE(health->damageEvents[0].isTriggered);
    health->TakeDamage(1, nullptr);  // the old cool-down still runs; this one starts none
    health->TakeDamage(1, nullptr);
    EXPECT_EQ(reports.back(), (Report{8, 1, false, nullptr}));
}

// Deactivating the rider stops its cool-down; it must not leave the rider immune for good.
TEST_F(Health, ReactivatedRiderCanBeHurtAgain) {
    Init();
    health->TakeDamage(1, nullptr);
    // No frame runs between the two hits, so it is the switch off and on that ends the cool-down,
    // not the passing of time.
    rider->SetActive(false);
    rider->SetActive(true);
    EXPECT_TRUE(health->CanDamage());
    health->TakeDamage(1, nullptr);
    EXPECT_EQ(reports.back(), (Report{8, 1, false, nullptr}));
}

struct ContactCase {
    const char* name;
    bool trigger;
    int layer;
    int damage;  // negative: no Damageable
    bool hurts;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class HazardContact : public ::testing::TestWithParam<ContactCase>, public HealthWorld {};

TEST_P(HazardContact, DamagesOnlyFromDamageLayersWithADamageable) {
    const ContactCase& c = GetParam();
    Init();
    SceneObject* hazard = Hazard("Cactus", {0.5f, 0}, c.damage, c.trigger, false, c.layer);
    // Twelve frames are enough for the contact and stay well inside the 1 s cool-down, so a hazard
    // that hurts can add just one report.
    Seconds(0.2f);
    const std::vector<Report> expected =
        c.hurts ? std::vector<Report>{{10 - c.damage, c.damage, false, hazard}} : std::vector<Report>{};
    EXPECT_EQ(reports, expected);
}

// The name becomes part of the test's name, so it must be unique in the suite and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Health, HazardContact,
                         ::testing::Values(ContactCase{"Trigger", true, kDamageLayer, 3, true},
                                           ContactCase{"Solid", false, kDamageLayer, 3, true},
                                           ContactCase{"OtherLayer", true, 0, 3, false},
                                           ContactCase{"NoDamageable", false, kDamageLayer, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A touch during a cool-down does no damage but still uses the hazard up. The later touch then
// reports 0 damage at health 9, and even that starts a new cool-down.
TEST_F(Health, SingleUseHazardIsSpentByATouchDuringACoolDown) {
    Init();
    health->TakeDamage(1, nullptr);  // cool-down running
    SceneObject* spikes = Hazard("Spikes", {0.5f, 0}, 3, true, true);
    Seconds(0.2f);
    EXPECT_EQ(reports.size(), 1u);
    Seconds(1);

    // Touched again outside a cool-down, the spent hazard still runs the damage path with 0.
    auto* box = spikes->GetComponent<BoxCollider2D>();
    // Switching the box off and on again, with frames in between, ends the old contact and makes a
    // new one.
    box->SetEnabled(false);
    Seconds(0.1f);
    box->SetEnabled(true);
    body->WakeUp();  // a resting body does not notice a new static neighbour
    Seconds(0.1f);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back(), (Report{9, 0, false, spikes}));
    EXPECT_FALSE(health->CanDamage());
}

struct ImpactCase {
    const char* name;
    bool impactDamage;
    float threshold;
    float speed;
    int hazardDamage;  // negative: the rock is no hazard
    // Expected damage of each report in order; an empty list means that the rock must not hurt at
    // all.
    std::vector<int> damages;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const ImpactCase& c, std::ostream* os) { *os << c.name; }

class Impact : public ::testing::TestWithParam<ImpactCase>, public HealthWorld {};

TEST_P(Impact, HurtsAboveTheThresholdByRelativeSpeedTimesThreshold) {
    const ImpactCase& c = GetParam();
    data.impactDamage = c.impactDamage;
    data.impactDamageThreshold = c.threshold;
    Init();
    // Only a rock that is also a hazard goes on the damage layer; the others can hurt by impact
    // alone.
    SceneObject* rock = Rock(c.speed, c.hazardDamage >= 0 ? kDamageLayer : 0);
    if (c.hazardDamage >= 0) rock->AddComponent<Damageable>()->damageAmount = c.hazardDamage;
    Seconds(2);
    std::vector<int> damages;
    for (const Report& r : reports) {
        damages.push_back(r.damage);
        EXPECT_EQ(r.hitBy, rock);
    }
    EXPECT_EQ(damages, c.damages);
}

// Speed must exceed the threshold: at 2 against 2 there is no impact damage, where 2 * 2 would
// otherwise give 4. The last case has the same speeds, so its hazard damage of 3 applies instead.
INSTANTIATE_TEST_SUITE_P(Health, Impact,
                         ::testing::Values(ImpactCase{"AtThreshold", true, 2, 2, -1, {}},
                                           ImpactCase{
                                               "TwiceThresholdTruncated", true, 2.2f, 4.4f, -1, {9}},  // 9.68
                                           ImpactCase{"SwitchedOff", false, 2.2f, 4.4f, -1, {}},
                                           // one collision deals damage once: the impact, which comes first
                                           ImpactCase{"ImpactBeforeHazard", true, 2.2f, 4.4f, 3, {9}},
                                           ImpactCase{"HazardBelowThreshold", true, 2, 2, 3, {3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Health, ImpactSpeedIsLogged) {
    data.impactDamage = true;
    data.impactDamageThreshold = 2.2f;
    Init();
    LogCapture log;
    // The rider is at rest, so the relative speed in the log equals the rock's own.
    Rock(4.4f);
    Seconds(2);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Impact speed 4.4"));
}

TEST_F(Health, ObjectsWithoutABodyNeverDealImpactDamage) {
    data.impactDamage = true;
    data.impactDamageThreshold = 1;
    Init();
    SceneObject* wall = scene.CreateObject("Wall");
    wall->transform().SetPosition({3, 0, 0});
    wall->AddComponent<BoxCollider2D>();
    // Fast enough to reach the wall within the second, and ten times the threshold, so the missing
    // report comes from the wall having no Rigidbody2D and not from a weak hit.
    body->SetVelocity({10, 0});
    Seconds(1);
    EXPECT_TRUE(reports.empty());
}

// A rider initialised without a body of its own (no motor): weapons and hazards still hurt, impacts
// cannot be measured and deal nothing.
TEST_F(Health, WithoutABodyOnlyImpactDamageIsOff) {
    data.impactDamage = true;
    data.impactDamageThreshold = 1;
    // The rider object keeps its Rigidbody2D and still collides; only the health module is given
    // none.
    health->Init(nullptr, data);
    Rock(5);
    Seconds(2);
    EXPECT_TRUE(reports.empty());
    // The rock may have pushed the rider away, so the hazard is placed where the rider is now.
    SceneObject* cactus = Hazard("Cactus", rider->transform().position().xy(), 3);
    Seconds(0.2f);
    EXPECT_EQ(reports, (std::vector<Report>{{7, 3, false, cactus}}));
}

TEST_F(Health, ActivateRagdollsSwitchesEveryListedRagdollOn) {
    std::vector<Rigidbody2D*> pieces;
    for (const char* name : {"Cowboy", "Horse"}) {
        SceneObject* set = scene.CreateObject(name);
        SceneObject* piece = scene.CreateObject(std::string(name) + "Leg", &set->transform());
        piece->transform().SetPosition({0, 5, 0});
        auto* rb = piece->AddComponent<Rigidbody2D>();
        rb->SetKinematic(true);
        rb->SetSimulated(false);
        pieces.push_back(rb);
        auto* ragDoll = set->AddComponent<RagDoll>();
        ragDoll->bones.push_back(&piece->transform());
        health->ragDolls.push_back(ragDoll);
    }
    // The null goes between the two ragdolls, so the second one switches on only if the loop
    // carries on past the gap.
    health->ragDolls.insert(health->ragDolls.begin() + 1, nullptr);  // an unset entry is skipped
    Init();
    health->ActivateRagdolls();
    for (Rigidbody2D* rb : pieces) {
        EXPECT_TRUE(rb->simulated());
        EXPECT_FALSE(rb->isKinematic());
    }
}

}  // namespace
