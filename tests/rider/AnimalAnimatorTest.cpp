// The rider's animator, aligner and colour groups on the rider test world: facing, the hit flash,
// the dust rate, the parameters the controller writes on the ground and in the air, the injury
// triggers, death, and the aligner's blend towards the ground normal.
#include "RiderWorld.h"
#include "platform/Log.h"
#include "platform/animation/AnimationMachine.h"
#include "platform/animation/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "rider/AnimalAligner.h"
#include "rider/AnimalAnimator.h"
#include "rider/AnimalHealth.h"
#include "world/SpriteColorHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Type = AnimatorParameterType;

const Color kRed{1, 0, 0, 1};

// The machine the rider's content declares, reduced to its parameters and one still state.
AnimationMachine RiderParameters() {
    AnimationMachine m;
    m.name = "Rider";
    for (auto [name, type] : {std::pair{"MovingBlend", Type::Float},
                              {"SpeedVertical", Type::Float},
                              {"IsGrounded", Type::Bool},
                              {"AttackAction", Type::Int},
                              {"InjuredFront", Type::Trigger},
                              {"InjuredBack", Type::Trigger},
                              {"Reload", Type::Trigger},
                              {"Attack", Type::Trigger}})
        m.parameters.push_back({name, type, 0});
    // The state stores the clip's address and the machine is returned by value, so the clip is
    // static: a local one would be gone as soon as this function returned.
    static AnimationClip still;
    m.states.push_back({"Idle", &still, {}, {}, 1, {}, -1});
    return m;
}

// A ridden world with the visual side attached. The component pointers stay null until Build, so a
// test changes them only after it. Settings in data can be changed before Build, except the hit
// colour, which Build overwrites with red. Build runs no step of its own: the animator is
// initialised on the first step, so a test that needs Init's results calls Steps or Settle next.
class AnimatedRider : public RiderWorld {
public:
    AnimationMachine machine = RiderParameters();
    Animator* animator = nullptr;
    AnimalAnimator* animalAnimator = nullptr;
    ParticleSystem* dust = nullptr;
    ParticleSystem* cloud = nullptr;
    std::vector<SpriteRenderer*> sprites;
    std::vector<SpriteColorHandler*> groups;

    // A rider on flat ground with an animator, dust, a jump cloud and two colour groups of two sprites.
    void Build(bool withAnimator = true) {
        EXPECT_TRUE(machine.Build());
        FlatGround();
        BuildRider();
        animator = graphics->gameObject().AddComponent<Animator>();
        animator->controller = &machine;
        animalAnimator = rider->AddComponent<AnimalAnimator>();
        // Without the flag the Animator component still exists on the graphics, but the rider's
        // reference to it is null. That is the case Init reports as an error.
        animalAnimator->animator = withAnimator ? animator : nullptr;
        animalAnimator->graphics = graphics;
        dust = scene.CreateObject("Dust", graphics)->AddComponent<ParticleSystem>();
        animalAnimator->dustEffect = dust;
        cloud = scene.CreateObject("Cloud", graphics)->AddComponent<ParticleSystem>();
        cloud->playOnAwake = false;  // too late for this Awake, which played it: stop that
        cloud->Stop();
        cloud->looping = false;
        animalAnimator->jumpCloud = cloud;
        for (int g = 0; g < 2; ++g) {
            auto* group =
                scene.CreateObject("Group" + std::to_string(g), graphics)->AddComponent<SpriteColorHandler>();
            // Multiplying by white leaves the half grey as it is, so every group starts at a
            // colour that cannot be mistaken for the red of a hit.
            group->spriteColor = Color{0.5f, 0.5f, 0.5f, 1} * Color{1, 1, 1, 1};
            for (int s = 0; s < 2; ++s) {
                auto* sr = scene.CreateObject("Sprite", graphics)->AddComponent<SpriteRenderer>();
                // The flat list follows the order of creation: indices 0 and 1 belong to group 0,
                // 2 and 3 to group 1. The flash test relies on this when it looks at the first
                // group alone.
                sprites.push_back(sr);
                group->sprites.push_back(sr);
            }
            animalAnimator->colorHandlers.push_back(group);
            groups.push_back(group);
        }
        // The controller gets its reference before any step has run, so the first step already
        // finds the whole set wired up.
        controller->animalAnimator = animalAnimator;
        data.animatorData.hitColor = kRed;
    }
};

// The sign of the input's x picks the side, and its size does not matter: 0.7 gives a scale of 2,
// not 1.4. An x of 0 keeps the last facing, here left. The y of 0.5 in each call must have no
// influence.
TEST(AnimalAnimator, FlipFacesTheInputAndKeepsTheFacingWithoutIt) {
    struct Case {
        float x;
        float expectedX;  // of the scale, from a base of 2 facing left before the call
    } cases[] = {{0, -2}, {-0.3f, -2}, {0.7f, 2}, {1, 2}, {-1, -2}};
    for (const Case& c : cases) {
        AnimatedRider w;
        w.Build();
        w.graphics->SetLocalScale({2, 2, 2});
        w.Steps(1);  // Init reads the base scale
        // Every case starts from a known left facing, so an input of 0 has something to keep and a
        // positive one has something to turn. The version is read after this call, so that only
        // the second Flip can change it.
        w.animalAnimator->Flip({-1, 0});
        const std::uint32_t before = w.graphics->version();
        w.animalAnimator->Flip({c.x, 0.5f});
        EXPECT_EQ(w.graphics->localScale(), (Vec3{c.expectedX, 2, 2})) << "input x " << c.x;
        // Only a turn round is a change the rig and the physics under the graphics hear of.
        EXPECT_EQ(w.graphics->version() != before, c.expectedX > 0) << "input x " << c.x;
        EXPECT_EQ(w.motor->FacingRight(), c.expectedX > 0) << "input x " << c.x;
    }
}

// The same turn as above, but reached through the driver's input and the controller's own frame
// instead of a direct call to Flip. The velocity check shows that the rider really moves left and
// does not merely look that way.
TEST(AnimalAnimator, RidingLeftTurnsTheGraphicsAndTheMotorsFacing) {
    AnimatedRider w;
    w.Build();
    w.Settle();
    w.driver->move = {-1, 0};
    w.Seconds(1);
    EXPECT_LT(w.graphics->localScale().x, 0);
    EXPECT_FALSE(w.motor->FacingRight());
    EXPECT_LT(w.rb->velocity().x, -1);
}

// The samples are taken at 0, 0.14, 0.24 and 0.54 s after the hit and must read red, initial, red,
// initial. The first red is checked without letting any time pass, so the flash has to paint
// within the call itself.
TEST(AnimalAnimator, AHitFlashesEveryGroupAndRestoresItsInitColour) {
    AnimatedRider w;
    w.Build();
    w.Steps(1);
    // Read after the first step, because Init records the colour to restore there. The green set
    // below comes too late to be recorded.
    const Color initColour = w.groups[0]->spriteColor;
    // A colour changed after Init is replaced by the Init colour at the end of the next flash.
    w.groups[0]->spriteColor = Color{0, 1, 0, 1};
    w.groups[0]->UpdateColor();
    w.animalAnimator->PlayInjuredAnimation(true);
    for (SpriteRenderer* sr : w.sprites) EXPECT_EQ(sr->color, kRed);
    // Waits resume on the first frame at or after their time: sample inside each half, off its edges.
    w.Seconds(0.14f);
    for (SpriteRenderer* sr : {w.sprites[0], w.sprites[1]}) EXPECT_EQ(sr->color, initColour);
    w.Seconds(0.1f);
    for (SpriteRenderer* sr : w.sprites) EXPECT_EQ(sr->color, kRed);  // the second of two flashes
    w.Seconds(0.3f);
    EXPECT_EQ(w.sprites[0]->color, initColour);
    // The group's own colour must be back as well as the sprites': otherwise a later UpdateColor
    // would paint the stale colour over them again.
    EXPECT_EQ(w.groups[0]->spriteColor, initColour);
    // The trigger is still set after half a second because the test machine has a single state and
    // no transition that would use it up. Triggers are read through GetBool here.
    EXPECT_TRUE(w.animator->GetBool("InjuredFront"));
}

// Zero flashes is a valid setting: the sprites keep whatever colour they had, while the injury
// trigger still fires. Passing false selects the back trigger, where the flash test's true selects
// the front one.
TEST(AnimalAnimator, NoFlashesMeansNoColourChanges) {
    AnimatedRider w;
    w.data.animatorData.numberOfFlashes = 0;
    w.Build();
    w.Steps(1);
    // The colours are compared with a snapshot, not with a fixed value, so the test does not
    // depend on what Init leaves on the sprites.
    std::vector<Color> before;
    for (SpriteRenderer* sr : w.sprites) before.push_back(sr->color);
    w.animalAnimator->PlayInjuredAnimation(false);
    w.Seconds(0.5f);
    for (std::size_t i = 0; i < w.sprites.size(); ++i) EXPECT_EQ(w.sprites[i]->color, before[i]);
    EXPECT_TRUE(w.animator->GetBool("InjuredBack"));
}

TEST(AnimalAnimator, DustRateFollowsTheMovingBlend) {
    AnimatedRider w;
    w.Build();
    w.Steps(1);
    w.animalAnimator->SetMovingBlend(0.5f);
    EXPECT_FLOAT_EQ(w.dust->emission.rateOverDistanceMultiplier, 40);  // 80 at a blend of 1, by default
    EXPECT_FLOAT_EQ(w.animator->GetFloat("MovingBlend"), 0.5f);
    // Turned off after Init, so the setting has to be read at each call. A blend of 1 would
    // otherwise raise the rate to 80; with the effect off, the last rate of 40 stays and is not
    // reset to 0.
    w.data.animatorData.useMoveEffect = false;
    w.animalAnimator->SetMovingBlend(1);
    EXPECT_FLOAT_EQ(w.dust->emission.rateOverDistanceMultiplier, 40);
}

// The two parameters exclude each other: on the ground the blend follows the motor and the
// vertical speed is 0, and in the air it is the other way round. The jump cloud is checked at both
// ends of the same jump.
TEST(AnimalAnimator, TheControllerWritesBlendOnTheGroundAndVerticalSpeedInTheAir) {
    AnimatedRider w;
    w.Build();
    w.Settle();
    w.driver->move = {1, 0};
    w.Seconds(1.5f);
    EXPECT_NEAR(w.animator->GetFloat("MovingBlend"), w.motor->NormalizedVelocity, 1e-6f);
    // The comparison above would also hold if both sides were 0, so this makes sure the rider has
    // really gained speed.
    EXPECT_GT(w.animator->GetFloat("MovingBlend"), 0.4f);
    EXPECT_FLOAT_EQ(w.animator->GetFloat("SpeedVertical"), 0);
    EXPECT_TRUE(w.animator->GetBool("IsGrounded"));

    w.controller->Jump();
    // Waiting for a rise faster than 1 keeps the vertical speed well away from 0, so the parameter
    // cannot match it by accident. The two steps that follow give the controller time to write its
    // values for the air.
    ASSERT_TRUE(w.StepUntil([&] { return !w.motor->IsGrounded && w.motor->CurrentVelocity.y > 1; }));
    w.Steps(2);
    EXPECT_FLOAT_EQ(w.animator->GetFloat("MovingBlend"), 0);
    // The dust rate is derived from the moving blend, so a blend of 0 in the air also turns the
    // dust off.
    EXPECT_FLOAT_EQ(w.dust->emission.rateOverDistanceMultiplier, 0);
    EXPECT_FLOAT_EQ(w.animator->GetFloat("SpeedVertical"), w.motor->CurrentVelocity.y);
    EXPECT_FALSE(w.animator->GetBool("IsGrounded"));
    EXPECT_TRUE(w.cloud->isPlaying());  // at take-off
    // Removes the take-off cloud, particles included, so that the check after landing can only be
    // met by a second play.
    w.cloud->Stop();
    w.cloud->Clear();
    ASSERT_TRUE(w.StepUntil([&] { return w.motor->IsGrounded; }));
    EXPECT_TRUE(w.cloud->isPlaying());  // and at landing
}

// The side of a hit comes from comparing the dealer's position with the rider's, who faces right
// here. A dealer at x = 5 is in front; one at the same x counts as behind. The last hit has no
// dealer at all and must still kill.
TEST(AnimalAnimator, HitsFromEachSideFireTheirTriggersAndDeathStopsTheMachine) {
    AnimatedRider w;
    w.data.healthData.health = 10;
    w.data.healthData.DamageLayers = LayerMask::Of(RiderWorld::kProps);
    w.Build();
    auto* health = w.rider->AddComponent<AnimalHealth>();
    w.controller->animalHealth = health;
    SceneObject* ahead = w.scene.CreateObject("Ahead");
    ahead->transform().SetPosition({5, 0, 0});
    SceneObject* level = w.scene.CreateObject("Level");
    w.Settle();

    health->TakeDamage(1, &ahead->transform());
    EXPECT_TRUE(w.animator->GetBool("InjuredFront"));
    EXPECT_FALSE(w.animator->GetBool("InjuredBack"));
    // Nothing in the one-state machine consumes a trigger, so it is cleared by hand before the
    // next hit.
    w.animator->ResetTrigger("InjuredFront");
    w.Seconds(1.1f);
    level->transform().SetPosition(w.rider->transform().position());  // exactly at the rider's x: behind
    health->TakeDamage(1, &level->transform());
    EXPECT_TRUE(w.animator->GetBool("InjuredBack"));

    w.Seconds(1.1f);
    // More than the full health of 10, so it kills whatever the two earlier hits took.
    health->TakeDamage(20, nullptr);
    EXPECT_FALSE(w.animator->enabled());
    // A disabled animator still answers with its parameters, and death leaves this one true.
    EXPECT_TRUE(w.animator->GetBool("IsGrounded"));
    EXPECT_EQ(w.sprites[0]->color, kRed) << "the sprites flash at death all the same";
}

// With the animator reference missing, Init logs an error and the module stays uninitialised. Each
// later call must then return without touching the cloud, the sprites or the dust, and without
// crashing on the null reference.
TEST(AnimalAnimator, WithoutAStateMachineEveryEffectStaysSilent) {
    AnimatedRider w;
    // The capture has to exist before the first step, because that is when Init logs the error.
    LogCapture log;
    w.Build(false);
    w.Steps(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Please assign animator (Rider)"));
    EXPECT_FALSE(w.animalAnimator->Initialized());
    w.animalAnimator->PlayJumpCloud();
    w.animalAnimator->PlayInjuredAnimation(true);
    w.animalAnimator->SetMovingBlend(1);
    w.Seconds(0.1f);
    EXPECT_FALSE(w.cloud->isPlaying());
    EXPECT_NE(w.sprites[0]->color, kRed);
    // The rate is still 1, the value it had before the call; a working module would have set it to
    // 80 for a blend of 1.
    EXPECT_FLOAT_EQ(w.dust->emission.rateOverDistanceMultiplier, 1);
}

// A rider whose graphics are turned by the aligner, on ground given by each test as a line of
// points. The check position is a child of the rider, half a unit above it, and so moves along
// with it.
class AlignedRider : public RiderWorld {
public:
    AnimalAligner* aligner = nullptr;
    Transform* check = nullptr;
    void Build(std::vector<Vec2> ground) {
        Ground(std::move(ground));
        BuildRider();
        check = &scene.CreateObject("AlignCheck", &rider->transform())->transform();
        check->SetLocalPosition({0, 0.5f, 0});
        aligner = rider->AddComponent<AnimalAligner>();
        aligner->target = graphics;
        aligner->alignCheckPosition = check;
        controller->animalAligner = aligner;
    }
};

TEST(AnimalAligner, ClosesATenthOfTheGapToTheNormalEachStep) {
    AlignedRider w;
    // A 30 degree slope under a rider held in place above it.
    const float slope = 30 * kDeg2Rad;
    // The line runs through the origin, with its ends at about -11.5 and 11.5, so the ground under
    // x = 0 is at height 0.
    w.Build({{-20, -20 * std::tan(slope)}, {20, 20 * std::tan(slope)}});
    // A kinematic body neither falls nor slides, so the ray meets the same slope on each step.
    w.rb->SetKinematic(true);
    w.rider->transform().SetPosition({0, 0.2f, 0});
    w.Steps(1);
    // The normal of a line rising to the right leans left: (-0.5, 0.866) for 30 degrees.
    const Vec2 n{-std::sin(slope), std::cos(slope)};
    Vec2 expected{0, 1};
    // The tenth is taken of the difference between the vectors, not of the angle. From (0, 1) it
    // gives about (-0.05, 0.987), a tilt of 2.9 degrees where a tenth of the angle would be 3.
    expected = expected + (n - expected) * 0.1f;
    // Angles are compared because the expected vector is slightly shorter than 1, while a
    // direction such as up has unit length.
    EXPECT_NEAR(std::atan2(w.graphics->up().y, w.graphics->up().x), std::atan2(expected.y, expected.x),
                1e-3f);
    w.Seconds(1);
    EXPECT_NEAR(Vec2::Dot(w.graphics->up(), n), 1, 1e-3f);
}

// When the ray finds no ground, the graphics keep the angle they have: the 20 degrees must not
// ease back to upright.
TEST(AnimalAligner, KeepsItsTiltOverNothing) {
    AlignedRider w;
    w.Build({{100, -50}, {120, -50}});  // far out of the ray's reach
    w.rb->SetKinematic(true);
    w.graphics->SetRotation(20);
    w.Seconds(0.5f);
    EXPECT_NEAR(w.graphics->rotation(), 20, 1e-3f);
}

TEST(SpriteColorHandler, FindsRenderersDepthFirstParentsFirstInactiveIncluded) {
    EngineFixture w;
    SceneObject* root = w.scene.CreateObject("Root");
    auto* a = w.scene.CreateObject("A", &root->transform());
    auto* a1 = w.scene.CreateObject("A1", &a->transform());
    auto* b = w.scene.CreateObject("B", &root->transform());
    // An inactive object still has to be found, so that parts hidden at the time of the search
    // belong to the group too.
    b->SetActive(false);
    auto* srA = a->AddComponent<SpriteRenderer>();
    auto* srA1 = a1->AddComponent<SpriteRenderer>();
    auto* srB = b->AddComponent<SpriteRenderer>();
    auto* handler = w.scene.CreateObject("Handler")->AddComponent<SpriteColorHandler>();
    EXPECT_EQ(handler->FindSpriteRenderersInChildren(&root->transform()),
              (std::vector<SpriteRenderer*>{srA, srA1, srB}));
    // The root's renderer is added last and yet expected first: the order follows the hierarchy
    // and not the order in which components were created.
    auto* srRoot = root->AddComponent<SpriteRenderer>();
    EXPECT_EQ(handler->FindSpriteRenderersInChildren(&root->transform()),
              (std::vector<SpriteRenderer*>{srRoot, srA, srA1, srB}));
    SceneObject* empty = w.scene.CreateObject("Empty");
    w.scene.CreateObject("Child", &empty->transform());
    EXPECT_TRUE(handler->FindSpriteRenderersInChildren(&empty->transform()).empty());
}

// A group does not own its renderers. UpdateColor simply writes its colour to each one, so the
// result depends on the order of the calls: red after the first group's call, blue again after the
// second's.
TEST(SpriteColorHandler, TwoGroupsSharingARendererLastPaintedWins) {
    EngineFixture w;
    auto* shared = w.scene.CreateObject("Shared")->AddComponent<SpriteRenderer>();
    auto* first = w.scene.CreateObject("First")->AddComponent<SpriteColorHandler>();
    auto* second = w.scene.CreateObject("Second")->AddComponent<SpriteColorHandler>();
    first->sprites = {shared};
    second->sprites = {shared};
    first->spriteColor = kRed;
    second->spriteColor = Color{0, 0, 1, 1};
    second->UpdateColor();
    first->UpdateColor();
    EXPECT_EQ(shared->color, kRed);
    second->UpdateColor();
    EXPECT_EQ(shared->color, (Color{0, 0, 1, 1}));
}

// Only the case with both auto-find and a target searches, and it finds two renderers, the root's
// and A's, in place of the authored one. The other two cases keep the single authored sprite.
TEST(SpriteColorHandler, TheAuthoringStepRunsAtLoadOnlyWithAutoFind) {
    struct Case {
        bool autoFind;
        bool withTarget;
        std::size_t sprites;
        bool painted;
    } cases[] = {{true, true, 2, true}, {false, true, 1, false}, {true, false, 1, false}};
    for (const Case& c : cases) {
        EngineFixture w;
        SceneObject* root = w.scene.CreateObject("Root");
        auto* sr = w.scene.CreateObject("A", &root->transform())->AddComponent<SpriteRenderer>();
        auto* other = w.scene.CreateObject("Other")->AddComponent<SpriteRenderer>();
        // Adding a component outside a batch would run its load step at once, before the fields
        // below are set. The batch holds it back until EndActivationBatch.
        w.engine.BeginActivationBatch();
        auto* handler = w.scene.CreateObject("Handler")->AddComponent<SpriteColorHandler>();
        handler->autoFindSpriteRenderers = c.autoFind;
        handler->targetSceneObject = c.withTarget ? &root->transform() : nullptr;
        handler->sprites = {other};
        handler->spriteColor = kRed;
        // Added after the target was assigned but still inside the batch. It counts towards the
        // two expected sprites, so the search has to happen when the batch ends.
        root->AddComponent<SpriteRenderer>();
        w.engine.EndActivationBatch();
        EXPECT_EQ(handler->sprites.size(), c.sprites) << c.autoFind << c.withTarget;
        EXPECT_EQ(sr->color == kRed, c.painted) << c.autoFind << c.withTarget;
        // With a target the group is replaced; without one the authored group is painted (if any).
        EXPECT_EQ(other->color == kRed, c.autoFind && !c.withTarget) << c.autoFind << c.withTarget;
    }
}

}  // namespace
