// The bow: launch speed from the pull, the preview's points, ammunition and cool-down refusals.
#include "CombatWorld.h"
#include "platform/render/LineRenderer.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using RangeAttack = CombatWorld;

TEST_F(RangeAttack, LaunchSpeedIsMultiplierTimesPullCappedByTheWeaponsForce) {
    struct Case {
        float pull, expected;
    } cases[] = {{2, 10}, {1, 6}, {0, 0}, {1.5f, 9}, {100, 10}};
    AnimalRangeAttack* r = MakeBow();
    for (const Case& c : cases) {
        r->PhysicsLoop({1, 0, 0}, c.pull, true);
        EXPECT_FLOAT_EQ(r->CurrentForce(), c.expected) << "pull " << c.pull;
    }
}

TEST_F(RangeAttack, PreviewPointsFollowDurationAndSpacing) {
    struct Case {
        float duration, spacing;
        int points;
    } cases[] = {{1, 0.1f, 10},     {0.05f, 0.1f, 0}, {0, 0, 0},
                 {1, 0, 0},         {-1, 0.1f, 0},    {0.35f, 0.1f, 3},
                 {2, 0.001f, 1000}, {1, 1e-6f, 1000}, {1e30f, 0.001f, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " / " << c.spacing);
        bow.trajectorySettings.simulationDuration = c.duration;
        bow.trajectorySettings.spaceBtwPoints = c.spacing;
        AnimalRangeAttack* r = MakeBow({1, 2});
        SceneObject* line = scene().CreateObject("Line");
        r->trajectoryRenderer = line->AddComponent<LineRenderer>();
        r->PhysicsLoop({0.6f, 0.8f, 0}, 1, true);
        // A spacing far too fine is cut to the first 1000 points, and said so.
        const bool cut = std::any_of(log.Lines().begin(), log.Lines().end(), [](const LogLine& l) {
            return l.level == LogLevel::Error &&
                   l.message.find("; drawing the first 1000 (Archer)") != std::string::npos;
        });
        EXPECT_EQ(cut, c.points == 1000);
        log.Clear();
        ASSERT_EQ(static_cast<int>(r->LinePositions().size()), c.points);
        EXPECT_EQ(r->trajectoryRenderer->positionCount(), c.points);
        for (int i = 0; i < c.points; ++i) {
            const float t = c.spacing * i;  // the first point is the shoot point itself, at t = 0
            const Vec2 p = r->LinePositions()[i].xy();
            EXPECT_NEAR(p.x, 1 + 0.6f * 6 * t, 1e-4f);
            EXPECT_NEAR(p.y, 2 + 0.8f * 6 * t - 0.5f * 9.81f * t * t, 1e-4f);
        }
    }
}

// The preview line is read (drawn, dumped) long after the frames that aimed it: whatever changed
// before the last aim shows, point for point as the ballistic path has it.
TEST_F(RangeAttack, ThePreviewLineShowsTheLastAimWhateverChangedBeforeIt) {
    AnimalRangeAttack* r = MakeBow({1, 2});
    auto* line = scene().CreateObject("Line")->AddComponent<LineRenderer>();
    r->trajectoryRenderer = line;
    Vec2 dir{0.6f, 0.8f};
    float pull = 1;
    struct Case {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"nothing", [] {}},
        {"the archer moves",
         [&] {
             r->transform().SetPosition({4, -1, 0});
         }},
        {"the aim turns",
         [&] {
             dir = {1, 0};
         }},
        {"the pull grows", [&] { pull = 1.5f; }},
        {"gravity changes",
         [] {
             Physics2D::SetGravity({0, -3});
         }},
        {"the weapon's spacing changes, the point count not",
         [&] {
             bow.trajectorySettings.simulationDuration = 0.5f;
             bow.trajectorySettings.spaceBtwPoints = 0.05f;
             r->Init(attack);
         }},
    };
    struct Restore {
        ~Restore() { Physics2D::ResetSettings(); }  // gravity is the process's
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        r->PhysicsLoop(Vec3(dir, 0), pull, true);
        ASSERT_EQ(line->positionCount(), 10);  // read: the next change must show
        c.apply();
        r->PhysicsLoop(Vec3(dir, 0), pull, true);
        r->PhysicsLoop(Vec3(dir, 0), pull, true);  // aimed twice, read once
        const float spacing = bow.trajectorySettings.spaceBtwPoints;
        ASSERT_EQ(line->positionCount(), 10);
        for (int i = 0; i < 10; ++i) {
            const Vec2 expected = r->TimeToPosition(spacing * static_cast<float>(i));
            EXPECT_EQ(line->GetPosition(i), Vec3(expected, 0)) << "point " << i;
            EXPECT_EQ(r->LinePositions()[static_cast<std::size_t>(i)], Vec3(expected, 0)) << "point " << i;
        }
    }
}

// A line the bow stops feeding (given another line, or the bow gone) keeps the last points it was
// given, even if nothing had read them yet.
TEST_F(RangeAttack, ALineLeftByTheBowKeepsItsLastPreview) {
    AnimalRangeAttack* r = MakeBow({1, 2});
    auto* first = scene().CreateObject("First")->AddComponent<LineRenderer>();
    auto* second = scene().CreateObject("Second")->AddComponent<LineRenderer>();
    r->trajectoryRenderer = first;
    r->PhysicsLoop({1, 0, 0}, 1, true);
    const Vec3 firstEnd = Vec3(r->TimeToPosition(0.1f * 9.0f), 0);
    r->trajectoryRenderer = second;
    r->transform().SetPosition({5, 5, 0});
    r->PhysicsLoop({1, 0, 0}, 1, true);
    const Vec3 secondEnd = Vec3(r->TimeToPosition(0.1f * 9.0f), 0);
    EXPECT_EQ(first->GetPosition(9), firstEnd);
    EXPECT_EQ(first->pointSource(), nullptr);
    scene().engine().Destroy(&r->gameObject());
    Steps(1);
    EXPECT_EQ(second->pointSource(), nullptr);
    EXPECT_EQ(second->GetPosition(9), secondEnd);
}

TEST_F(RangeAttack, AShotCostsOneArrowStartsTheCoolDownAndIsAnnouncedOnce) {
    AnimalRangeAttack* r = MakeBow();
    int used = 0, ammoEvents = 0;
    Subscription s1 = r->OnWeaponUsed.Subscribe([&](Weapon* w) { used += w == &bow; });
    Subscription s2 = bow.OnAmmoChanged.Subscribe([&](AmmoType, int) { ++ammoEvents; });
    Shoot(*r, {1, 0}, 1);
    EXPECT_EQ(bow.currentAmmo, 4);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(ammoEvents, 0);  // shots are not ammunition changes
    EXPECT_FALSE(bow.IsReady);
    // A draw during the cool-down is refused with "Not ready": no aim, no shot on release.
    log.Clear();
    r->StartShooting();
    EXPECT_FALSE(r->IsDrawn());
    r->StopShooting();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Not ready"));
    EXPECT_EQ(used, 1);
    EXPECT_EQ(bow.currentAmmo, 4);
    Seconds(0.54f);
    EXPECT_TRUE(bow.IsReady);
    Shoot(*r, {1, 0}, 1);
    EXPECT_EQ(used, 2);
}

TEST_F(RangeAttack, TheLastArrowShootsAndThenEveryAttemptSaysNoAmmo) {
    bow.currentAmmo = 1;
    bow.reloadTime = 0;
    AnimalRangeAttack* r = MakeBow();
    Shoot(*r, {1, 0}, 1);
    EXPECT_EQ(bow.currentAmmo, 0);
    Steps(2);
    log.Clear();
    r->StartShooting();
    EXPECT_FALSE(r->IsDrawn());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "No Ammo"));
    // Every tap on the panel releases the bow: each says "No Ammo" again.
    log.Clear();
    r->StopShooting();
    r->StopShooting();
    std::size_t noAmmo = 0;
    for (const LogLine& l : log.Lines()) noAmmo += l.message == "No Ammo";
    EXPECT_EQ(noAmmo, 2u);
}

TEST_F(RangeAttack, NegativeAmmunitionNeverDropsAndNeverBlocks) {
    bow.currentAmmo = -1;
    bow.reloadTime = 0;
    AnimalRangeAttack* r = MakeBow();
    int used = 0;
    Subscription s = r->OnWeaponUsed.Subscribe([&](Weapon*) { ++used; });
    for (int i = 0; i < 3; ++i) {
        Shoot(*r, {1, 0}, 1);
        Steps(2);
    }
    EXPECT_EQ(used, 3);
    EXPECT_EQ(bow.currentAmmo, -1);
}

TEST_F(RangeAttack, ABowWithoutAWeaponSaysSoOnceAndStaysInert) {
    attack.rangeWeapon = nullptr;
    AnimalRangeAttack* r = MakeBow();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Please assign range weapon (Archer)"));
    log.Clear();
    Shoot(*r, {1, 0}, 1);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(RangeAttack, ArrowsComeFromThePoolAndGoBackToItAfterTheirContact) {
    bow.reloadTime = 0;
    AnimalRangeAttack* r = MakeBow({0, 1});
    Box("Ground", {0, -1}, {100, 1}, false);
    Shoot(*r, {0, -1}, 1);  // straight down into the ground
    SceneObject* first = r->LastProjectile();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(r->Pool().InUse(), 1u);
    Seconds(2.5f);  // contact, then 2 s
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->transform().parent(), nullptr);
    EXPECT_EQ(r->Pool().InUse(), 0u);
    const std::size_t made = r->Pool().size();
    for (int i = 0; i < 2; ++i) {
        Shoot(*r, {1, 0}, 1);
        Steps(1);
    }
    EXPECT_EQ(r->Pool().size(), made);  // warm pool: no new copies
    // All copies in flight: the pool grows rather than refuse a shot.
    Shoot(*r, {1, 0}, 1);
    EXPECT_EQ(r->Pool().InUse(), 3u);
    EXPECT_GT(r->Pool().size(), made);
}

}  // namespace
