// The aiming pose: the head tilts towards the aim by at most 55 degrees and comes back to level the
// short way round; the props are mounted once, the back prop beside the hand prop.
#include "CombatWorld.h"
#include "combat/WeaponsHandler.h"

#include <cmath>

namespace {

using WeaponsHandlerTest = CombatWorld;

TEST_F(WeaponsHandlerTest, TheHeadTiltsAtMost55DegreesEitherWay) {
    struct Case {
        Vec2 aim;
        bool facingRight;
        // Degrees above the horizon on the side the rider faces, so up is positive both ways: an
        // aim of (-1, 1) facing left is 45, not 135. Straight up would be 90 and stops at 55.
        float expected;
    } cases[] = {
        {{1, 0}, true, 0},  {{0, 1}, true, 55},   {{0, -1}, true, -55},
        {{1, 1}, true, 45}, {{-1, 1}, false, 45}, {{-1, -1}, false, -45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aim.x << "," << c.aim.y << (c.facingRight ? " right" : " left"));
        SceneObject* rider = scene().CreateObject("Rider");
        SceneObject* head = scene().CreateObject("Head", &rider->transform());
        auto* handler = rider->AddComponent<WeaponsHandler>();
        handler->headTransform = &head->transform();
        handler->StartAiming();
        // Enough rounds for a gradual turn to settle within the half degree allowed below.
        for (int i = 0; i < 120; ++i) {
            handler->AnimationLoop(c.aim.Normalized(), c.facingRight);
            Steps(1);
        }
        // DeltaAngle folds the stored angle into a signed one, so a head at 305 compares as -55.
        EXPECT_NEAR(Mathf::DeltaAngle(0, head->transform().localRotation()), c.expected, 0.5f);
        world.engine.Destroy(rider);
        Steps(1);
    }
}

// StartAiming is not called, so the loop is expected to bring the head back to level although it
// is handed an aim.
TEST_F(WeaponsHandlerTest, ARelaxedHeadReturnsThroughTheShortWay) {
    SceneObject* rider = scene().CreateObject("Rider");
    SceneObject* head = scene().CreateObject("Head", &rider->transform());
    auto* handler = rider->AddComponent<WeaponsHandler>();
    handler->headTransform = &head->transform();
    // 350 is 10 degrees below level. Counting down from 350 to 0 would pass through 180, where the
    // signed angle turns positive and the first check in the loop fails.
    head->transform().SetLocalRotation(350);
    float previous = -10;
    for (int i = 0; i < 60; ++i) {
        handler->AnimationLoop({1, 0}, true);
        Steps(1);
        const float now = Mathf::DeltaAngle(0, head->transform().localRotation());
        EXPECT_LE(now, 0.0001f);  // never through 180: always between -10 and 0
        // The head may pause but never turn back, so each reading is at least the one before, give
        // or take rounding.
        EXPECT_GE(now, previous - 1e-4f);
        previous = now;
    }
    EXPECT_NEAR(previous, 0, 0.1f);
}

TEST_F(WeaponsHandlerTest, InitMountsBothWeaponsPropsAndTheBackProp) {
    bow.handProp = library.FindTemplate("BowInHand");
    bow.backProp = library.FindTemplate("BowOnBack");
    // A hand prop that is not persistent stays hidden after Init, which the first activeSelf check
    // relies on.
    bow.IsHandPropPersistent = false;
    sword.handProp = library.FindTemplate("SwordInHand");
    SceneObject* rider = scene().CreateObject("Rider");
    // Makes an empty child of the rider to serve as a mount point for a prop.
    auto mount = [&](const char* name) {
        return &scene().CreateObject(name, &rider->transform())->transform();
    };
    auto* handler = rider->AddComponent<WeaponsHandler>();
    // The mounts have to be in place before Init, which hangs the props on them.
    handler->rangeHandPosition = mount("BowHand");
    handler->backPropPosition = mount("Back");
    handler->meleeHandPosition = mount("SwordHand");
    handler->Init(attack);
    ASSERT_NE(handler->RangeWeaponProp(), nullptr);
    ASSERT_NE(handler->MeleeWeaponProp(), nullptr);
    EXPECT_EQ(handler->backPropPosition->childCount(), 1u);
    EXPECT_FALSE(handler->RangeWeaponProp()->activeSelf());  // shown only once aiming begins
    handler->StartAiming();
    EXPECT_TRUE(handler->RangeWeaponProp()->activeSelf());
    handler->StopAiming();
    EXPECT_TRUE(handler->RangeWeaponProp()->activeSelf());  // left as it is
    // Equipping again replaces the mount's first child.
    handler->EquipWeapon(sword);
    // The step gives the old prop time to go, so the count below sees only its replacement.
    Steps(1);
    EXPECT_EQ(handler->meleeHandPosition->childCount(), 1u);
}

}  // namespace
