// The animation state machine on a small rig built in code: clip sampling, the 1D blend, the
// transitions (conditions, exit times, triggers, any-state), cross-fades, the rig's parent bones,
// enable/disable and reset, and what a machine's check reports.
#include "EngineFixture.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationMachine.h"
#include "platform/animation/Animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Mode = AnimatorConditionMode;
using Type = AnimatorParameterType;

// Makes a clip with a single track, on the arm unless told otherwise; a test that needs more
// tracks pushes them on afterwards.
std::unique_ptr<AnimationClip> Clip(std::string name, float length, std::vector<AnimationClip::Key> keys,
                                    bool loop = true, std::string bone = "Arm") {
    auto c = std::make_unique<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->loop = loop;
    c->tracks.push_back({std::move(bone), std::move(keys)});
    return c;
}

// Keys the angle alone: the position stays at zero and the scale at one, which is what lets a
// loaded clip mark its track as angles only.
AnimationClip::Key Angle(float t, float a) { return {t, {}, a, {1, 1}}; }

AnimationMachine::Condition When(const std::string& p, Mode m, float threshold = 0) {
    return {p, m, threshold, -1};
}

TEST(AnimationClipTest, SamplesBetweenKeysAndLoops) {
    // The last key is at 0.5 of a 1 s clip, so a looping clip spends the second half going back to
    // its first key: at 0.75 it is halfway from 10 to 0, or 5. Without the loop the last key is
    // held.
    auto looping = Clip("Swing", 1, {{0, {0, 0}, 0, {1, 1}}, {0.5f, {2, 4}, 10, {3, 1}}});
    auto once = Clip("Once", 1, {Angle(0, 0), Angle(0.5f, 10)}, false);
    struct Case {
        const char* what;
        const AnimationClip* clip;
        float time;
        float angle;
    } cases[] = {
        {"on the first key", looping.get(), 0, 0},
        {"halfway to the second key", looping.get(), 0.25f, 5},
        {"on the second key", looping.get(), 0.5f, 10},
        {"looping: halfway back to the first key", looping.get(), 0.75f, 5},
        {"looping: a later cycle", looping.get(), 1.25f, 5},
        {"looping: before the start", looping.get(), -0.25f, 5},
        {"once: held at the last key", once.get(), 0.9f, 10},
        {"once: held after the end", once.get(), 3, 10},
    };
    for (const Case& c : cases) {
        // ClipTime folds the time into the clip before Sample sees it: when looping, 1.25 becomes
        // 0.25 and -0.25 becomes 0.75, both giving 5.
        const float t = c.clip->ClipTime(c.time);
        EXPECT_NEAR(c.clip->Sample(c.clip->tracks[0], t).angle, c.angle, 1e-4f) << c.what;
    }
    // Position and scale go the same way as the angle: halfway from (0, 0) to (2, 4) is (1, 2),
    // and from (1, 1) to (3, 1) is (2, 1).
    const BonePose mid = looping->Sample(looping->tracks[0], 0.25f);
    EXPECT_NEAR(mid.position.x, 1, 1e-5f);
    EXPECT_NEAR(mid.position.y, 2, 1e-5f);
    EXPECT_NEAR(mid.scale.x, 2, 1e-5f);
    EXPECT_NEAR(mid.scale.y, 1, 1e-5f);
}

TEST(AnimationClipTest, SmoothClipsPassThroughTheirKeys) {
    auto c = Clip("Smooth", 1, {Angle(0, 0), Angle(0.25f, 10), Angle(0.5f, 0), Angle(0.75f, -10)});
    // A straight line from 10 at 0.25 to 0 at 0.5 would give 8 at 0.3, so it takes an eased curve
    // to pass the last check, which asks for more than 8.
    c->smooth = true;
    for (const auto& k : c->tracks[0].keys)
        EXPECT_NEAR(c->Sample(c->tracks[0], k.time).angle, k.angle, 1e-4f);
    // Between keys the curve eases instead of running straight: past a peak it stays nearer it.
    EXPECT_GT(c->Sample(c->tracks[0], 0.3f).angle, 8.0f);
}

// A loaded clip works out only the angle of a track that keys nothing else; the pose has the same
// bits as one worked out in full.
TEST(AnimationClipTest, ATrackOfAnglesAloneSamplesAsAFullOne) {
    for (const bool smooth : {false, true}) {
        for (const bool loop : {false, true}) {
            auto full = Clip("Turn", 1,
                             {Angle(0.1f, -20), Angle(0.35f, 15.5f), Angle(0.6f, 40), Angle(0.8f, -7)}, loop);
            full->smooth = smooth;
            // Copied before loading, so the keys are the same and what Loaded works out is the one
            // difference.
            auto loaded = std::make_unique<AnimationClip>(*full);
            loaded->Loaded([](std::string_view, std::string_view) { ADD_FAILURE(); });
            ASSERT_TRUE(loaded->tracks[0].anglesOnly);
            // Runs from -0.215 to 1.075 s, so it reaches before the start, before the first key at
            // 0.1, after the last at 0.8 and past the end.
            for (int i = -5; i <= 25; ++i) {
                const float t = loaded->ClipTime(0.043f * static_cast<float>(i));
                const BonePose a = full->Sample(full->tracks[0], t), b = loaded->Sample(loaded->tracks[0], t);
                EXPECT_TRUE(Mathf::SameBits(a.angle, b.angle) && Mathf::SameBits(a.position, b.position) &&
                            Mathf::SameBits(a.scale, b.scale))
                    << "smooth " << smooth << " loop " << loop << " t " << t;
            }
        }
    }
}

// An arm and its hand (a rig child of the arm) under an animated root.
struct Rig {
    EngineFixture world;
    SceneObject* root = nullptr;
    Transform* arm = nullptr;
    Transform* hand = nullptr;
    Animator* animator = nullptr;
    // The animator keeps a pointer to this member, so a Rig must stay where it was built while it
    // plays.
    AnimationMachine machine;
    // Owns the clips; the states hold bare pointers. Being behind unique_ptr, a clip keeps its
    // address as the vector grows.
    std::vector<std::unique_ptr<AnimationClip>> clips;

    const AnimationClip* Add(std::unique_ptr<AnimationClip> c) {
        clips.push_back(std::move(c));
        return clips.back().get();
    }
    // A still pose: the arm held at `angle` degrees.
    const AnimationClip* Hold(const std::string& name, float angle, float length = 1, bool loop = true) {
        return Add(Clip(name, length, {Angle(0, angle)}, loop));
    }
    void State(const std::string& name, const AnimationClip* clip) {
        machine.states.push_back({name, clip, {}, {}, 1, {}, -1});
    }
    void Param(const std::string& name, Type type, float value = 0) {
        machine.parameters.push_back({name, type, value});
    }
    // Links two states by name, with "Any" as `from` for a transition out of whichever state
    // plays. By default the switch is immediate and waits for no exit time. `exitTime` counts
    // cycles, not seconds: 1 on a 0.5 s clip is 0.5 s.
    void Go(const std::string& from, const std::string& to,
            std::vector<AnimationMachine::Condition> conditions, float duration = 0, bool exit = false,
            float exitTime = 1) {
        machine.transitions.push_back({from, to, std::move(conditions), exit, exitTime, duration, -1, -1});
    }

    // Call it once the parameters, states and transitions are in: Build has to accept the machine
    // before an animator uses it, and Rebind comes last, when the bone objects and the controller
    // are in place. In the scene the hand is a child of the root, not of the arm; it is the
    // machine's bone list that makes it follow the arm.
    void Start() {
        machine.name = "Test";
        machine.bones.push_back({"Arm", {}, -1});
        machine.bones.push_back({"Hand", "Arm", -1});
        ASSERT_TRUE(machine.Build());
        root = world.scene.CreateObject("Root");
        arm = &world.scene.CreateObject("Arm", &root->transform())->transform();
        hand = &world.scene.CreateObject("Hand", &root->transform())->transform();
        hand->SetLocalPosition({0, -1, 0});
        animator = root->AddComponent<Animator>();
        animator->controller = &machine;
        animator->Rebind();
    }
    void Frames(int n) { world.Frames(n, 0.05f); }
    std::string StateName() const { return std::string(animator->CurrentStateName()); }
};

class AnimatorTest : public ::testing::Test, public Rig {};

// A row builds its transitions before Start and acts on the animator after it. Exit time 1 on the
// 1 s Idle clip is 20 frames away: after 10 it is still Idle, after 21 it has moved on.
TEST(AnimatorTransitions, Table) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> build;  // adds transitions (the states are Idle, Run, Hit)
        std::function<void(Animator&)> act;
        int frames;  // of 0.05 s
        const char* expected;
    } cases[] = {
        {"a bool condition met", [](Rig& t) { t.Go("Idle", "Run", {When("Moving", Mode::If)}); },
         [](Animator& a) { a.SetBool("Moving", true); }, 1, "Run"},
        {"a bool condition not met", [](Rig& t) { t.Go("Idle", "Run", {When("Moving", Mode::If)}); },
         [](Animator&) {}, 5, "Idle"},
        {"a float above the threshold",
         [](Rig& t) { t.Go("Idle", "Run", {When("Speed", Mode::Greater, 0.5f)}); },
         [](Animator& a) { a.SetFloat("Speed", 0.6f); }, 1, "Run"},
        {"a float at the threshold is not above it",
         [](Rig& t) { t.Go("Idle", "Run", {When("Speed", Mode::Greater, 0.5f)}); },
         [](Animator& a) { a.SetFloat("Speed", 0.5f); }, 3, "Idle"},
        {"every condition must hold",
         [](Rig& t) {
             // Moving is met but Speed is 0, which is not less than 0, so one condition of the two
             // fails.
             t.Go("Idle", "Run", {When("Moving", Mode::If), When("Speed", Mode::Less, 0)});
         },
         [](Animator& a) { a.SetBool("Moving", true); }, 3, "Idle"},
        {"an int equal to the threshold",
         [](Rig& t) { t.Go("Idle", "Hit", {When("Action", Mode::Equals, 2)}); },
         [](Animator& a) { a.SetInt("Action", 2); }, 1, "Hit"},
        {"exit time not reached yet", [](Rig& t) { t.Go("Idle", "Run", {}, 0, true, 1); }, [](Animator&) {},
         10, "Idle"},  // 0.5 of a 1 s cycle
        {"exit time reached", [](Rig& t) { t.Go("Idle", "Run", {}, 0, true, 1); }, [](Animator&) {}, 21,
         "Run"},
        {"a trigger fires its transition", [](Rig& t) { t.Go("Idle", "Hit", {When("Hurt", Mode::If)}); },
         [](Animator& a) { a.SetTrigger("Hurt"); }, 1, "Hit"},
        {"a trigger is consumed once: after the hit plays out the state stays put",
         [](Rig& t) {
             // 15 frames are enough to enter Hit, play its 0.5 s (10 frames) and return to Idle
             // with some to spare, in which a trigger still set would fire again.
             t.Go("Idle", "Hit", {When("Hurt", Mode::If)});
             t.Go("Hit", "Idle", {}, 0, true, 1);
         },
         [](Animator& a) { a.SetTrigger("Hurt"); }, 15, "Idle"},  // Hit lasts 0.5 s
        {"an any-state trigger leaves whatever plays",
         [](Rig& t) {
             t.Go("Idle", "Run", {When("Moving", Mode::If)});
             t.Go("Any", "Hit", {When("Hurt", Mode::If)});
         },
         [](Animator& a) {
             a.SetBool("Moving", true);
             // Steps the animator by hand so that Run is entered before the trigger is set; the
             // hit then has to leave Run, not Idle.
             a.Evaluate(0.05f);
             a.SetTrigger("Hurt");
         },
         1, "Hit"},
        {"a transition from another state waits for that state",
         [](Rig& t) { t.Go("Run", "Hit", {When("Moving", Mode::If)}); },
         [](Animator& a) { a.SetBool("Moving", true); }, 3, "Idle"},
        {"any-state transitions go first",
         [](Rig& t) {
             // Listed first and met in the same frame, yet the any-state transition below wins:
             // list order does not decide between them.
             t.Go("Idle", "Run", {When("Moving", Mode::If)});
             t.Go("Any", "Hit", {When("Hurt", Mode::If)});
         },
         [](Animator& a) {
             a.SetBool("Moving", true);
             a.SetTrigger("Hurt");
         },
         1, "Hit"},
    };
    for (const Case& c : cases) {
        Rig t;
        t.Param("Moving", Type::Bool);
        t.Param("Speed", Type::Float);
        t.Param("Action", Type::Int);
        t.Param("Hurt", Type::Trigger);
        t.State("Idle", t.Hold("Idle", 0));
        t.State("Run", t.Hold("Run", 30));
        t.State("Hit", t.Hold("Hit", 60, 0.5f, false));
        c.build(t);
        t.Start();
        c.act(*t.animator);
        t.Frames(c.frames);
        EXPECT_EQ(t.StateName(), c.expected) << c.what;
        EXPECT_FALSE(t.animator->GetBool("Hurt")) << c.what << ": a trigger that fired is consumed";
    }
}

// What loading a clip works out (tracks keyed at the same times share where a time falls; a track
// of angles alone adds nothing to the position and scale) poses the bones with the same bits as the
// clip as written.
TEST(AnimationClipTest, ALoadedClipPosesTheBonesAsWritten) {
    using Keys = std::vector<AnimationClip::Key>;
    // The keys end at 0.6 in a clip of 0.9 s, so the tail tests the way back to the first key when
    // looping and the held last key when not.
    const Keys arm = {Angle(0, 0), Angle(0.3f, 25), Angle(0.6f, -10)};
    struct Case {
        const char* what;
        Keys hand;
        // Whether loading should mark the hand's track as keyed at the same times as the arm's,
        // the track before it.
        bool sharesTimes;
    } cases[] = {
        {"the hand keyed with the arm", {Angle(0, 5), Angle(0.3f, -40), Angle(0.6f, 12)}, true},
        {"as many keys at other times", {Angle(0, 5), Angle(0.4f, -40), Angle(0.7f, 12)}, false},
        {"fewer keys", {Angle(0, 5), Angle(0.3f, -40)}, false},
        {"keys that move and grow as well",
         {{0, {0.1f, 0}, 5, {1, 1}}, {0.3f, {0, -0.2f}, -40, {1.2f, 1}}, {0.6f, {}, 12, {1, 0.9f}}},
         true},
    };
    struct Pose {
        Vec3 position, scale;
        float angle;
    };
    for (const Case& c : cases) {
        for (const bool smooth : {false, true}) {
            for (const bool loop : {false, true}) {
                // 40 frames of 0.05 s of the clip on the rig's arm and hand, as written or loaded.
                const auto play = [&](bool load) {
                    Rig rig;
                    auto clip = Clip("Swing", 0.9f, arm, loop);
                    clip->smooth = smooth;
                    clip->tracks.push_back({"Hand", c.hand});
                    if (load) {
                        clip->Loaded([](std::string_view, std::string_view) { ADD_FAILURE(); });
                        EXPECT_EQ(clip->tracks[1].timesAsBefore, c.sharesTimes) << c.what;
                    }
                    rig.State("Swing", rig.Add(std::move(clip)));
                    rig.Start();
                    std::vector<Pose> poses;
                    // 2 s in total, more than two cycles of the 0.9 s clip.
                    for (int f = 0; f < 40; ++f) {
                        rig.Frames(1);
                        // Arm, then hand: two poses a frame, which is why the failure message
                        // divides the index by 2.
                        for (const Transform* t : {rig.arm, rig.hand})
                            poses.push_back({t->localPosition(), t->localScale(), t->localRotation()});
                    }
                    return poses;
                };
                const std::vector<Pose> written = play(false), loaded = play(true);
                ASSERT_EQ(written.size(), loaded.size());
                for (std::size_t i = 0; i < written.size(); ++i)
                    EXPECT_TRUE(Mathf::SameBits(written[i].position, loaded[i].position) &&
                                Mathf::SameBits(written[i].scale, loaded[i].scale) &&
                                Mathf::SameBits(written[i].angle, loaded[i].angle))
                        << c.what << ", smooth " << smooth << ", loop " << loop << ", frame " << i / 2;
            }
        }
    }
}

TEST_F(AnimatorTest, BlendTreeWeighsItsClipsByTheParameter) {
    Param("Blend", Type::Float);
    AnimationMachine::State loco{"Locomotion", nullptr, "Blend", {}, 1, {}, -1};
    loco.blendTree.push_back({Hold("Slow", 10), 0, {}, {}});
    loco.blendTree.push_back({Hold("Fast", 30), 1, {}, {}});
    machine.states.push_back(loco);
    Start();
    // Between the thresholds the angle is 10 + 20 * blend, so 0.5 gives 20. Outside them the
    // nearest clip is held: -1 gives 10 and 2 gives 30.
    for (auto [blend, angle] :
         {std::pair{0.0f, 10.0f}, {0.5f, 20.0f}, {1.0f, 30.0f}, {-1.0f, 10.0f}, {2.0f, 30.0f}}) {
        animator->SetFloat("Blend", blend);
        Frames(1);
        EXPECT_NEAR(arm->localRotation(), angle, 1e-3f) << "blend " << blend;
    }
}

// The animator weighs a state's motions once a frame; a transition that starts (a state changes, a
// trigger is reset) must weigh again, or a state would pose with the weights of the one it left.
TEST_F(AnimatorTest, AStateEnteredPosesWithItsOwnMotionWeights) {
    Param("Blend", Type::Float, 0.5f);
    Param("ToTree", Type::Trigger);
    Param("ToStill", Type::Trigger);
    Param("Back", Type::Trigger);
    State("Start", Hold("Start", 0));
    AnimationMachine::State tree{"Tree", nullptr, "Blend", {}, 1, {}, -1};
    tree.blendTree.push_back({Hold("Slow", 10), 0, {}, {}});
    tree.blendTree.push_back({Hold("Fast", 30), 1, {}, {}});
    machine.states.push_back(tree);
    State("Still", Hold("Still", 40));
    Go("Start", "Tree", {When("ToTree", Mode::If)});
    Go("Tree", "Still", {When("ToStill", Mode::If)});
    // This fade lasts 0.1 s, two frames, so the step that uses it runs four to be past its end.
    Go("Still", "Tree", {When("Back", Mode::If)}, 0.1f);
    Start();
    // The steps follow on from one another and can't be reordered, as a step starts in the state
    // the last one left. In the tree the angle is 10 + 20 * blend, so 0.25 gives 15 and 0.75 gives
    // 25, while Start's 0 and Still's 40 don't depend on the blend.
    struct Step {
        const char* what;
        const char* trigger;
        float blend;
        int frames;
        float angle;
    } steps[] = {
        {"the entry state", nullptr, 0.5f, 1, 0},
        {"into the tree at once", "ToTree", 0.5f, 1, 20},
        {"the tree at another blend", nullptr, 0.25f, 1, 15},
        {"from the tree into one clip at once", "ToStill", 0.25f, 1, 40},
        {"a fade back into the tree, done", "Back", 0.75f, 4, 25},
        {"the tree after the fade", nullptr, 0.75f, 1, 25},
    };
    for (const Step& s : steps) {
        animator->SetFloat("Blend", s.blend);
        if (s.trigger) animator->SetTrigger(s.trigger);
        Frames(s.frames);
        // In a fade the angle would be a mix of two states, so this has to hold for the check
        // below to speak of one.
        EXPECT_FALSE(animator->IsInTransition()) << s.what;
        EXPECT_NEAR(arm->localRotation(), s.angle, 1e-3f) << s.what;
    }
}

TEST_F(AnimatorTest, CrossFadeBlendsTheTwoStatesOverItsDuration) {
    Param("Go", Type::Bool);
    State("A", Hold("A", 0));
    State("B", Hold("B", 40));
    // The frame that starts the fade does not count towards its 0.2 s: the next two bring it to
    // 0.1, halfway from 0 to 40, and two more to its end.
    Go("A", "B", {When("Go", Mode::If)}, 0.2f);
    Start();
    animator->SetBool("Go", true);
    Frames(1);  // the fade starts
    Frames(2);  // 0.1 s into 0.2 s
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_NEAR(arm->localRotation(), 20, 1e-3f);
    Frames(2);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(StateName(), "B");
    EXPECT_NEAR(arm->localRotation(), 40, 1e-3f);
}

TEST_F(AnimatorTest, ARigChildTurnsAndMovesWithItsParent) {
    State("Raise", Hold("Raise", 90));
    Start();
    Frames(1);
    // The hand hangs 1 below the arm's pivot; turning the arm a quarter turn swings it out in front.
    EXPECT_NEAR(arm->localRotation(), 90, 1e-3f);
    // The clip has no track for the hand, so its whole turn comes from the arm.
    EXPECT_NEAR(hand->localRotation(), 90, 1e-3f);
    EXPECT_NEAR(hand->localPosition().x, 1, 1e-4f);
    EXPECT_NEAR(hand->localPosition().y, 0, 1e-4f);
}

TEST_F(AnimatorTest, ASwingingParentCarriesItsChildEveryFrameAndAHeldPoseIsNotTouched) {
    Param("Hold", Type::Bool);
    // 9 degrees a frame up to 90 at 0.5 s, then back as the clip loops; the 12 frames reach the
    // turn and go past it.
    State("Swing", Add(Clip("Swing", 1, {Angle(0, 0), Angle(0.5f, 90)})));
    State("Held", Hold("Held", 30));
    Go("Swing", "Held", {When("Hold", Mode::If)});
    Start();
    // 0.05 s frames: the arm's angle changes every frame, and the hand, 1 below its pivot, swings
    // round with whatever angle the arm has now.
    for (int frame = 0; frame < 12; ++frame) {
        Frames(1);
        // The hand starts at (0, -1), which turned by `a` is (sin a, -cos a). A hand placed from
        // the arm's angle of a frame ago would be about 9 degrees out.
        const float a = arm->localRotation() * kDeg2Rad;
        EXPECT_NEAR(hand->localPosition().x, std::sin(a), 1e-5f) << "frame " << frame;
        EXPECT_NEAR(hand->localPosition().y, -std::cos(a), 1e-5f) << "frame " << frame;
        EXPECT_NEAR(hand->localRotation(), arm->localRotation(), 1e-4f) << "frame " << frame;
    }
    animator->SetBool("Hold", true);
    // Gives the switch to Held time to reach the bones before their versions are read.
    Frames(2);
    ASSERT_EQ(StateName(), "Held");
    const std::uint32_t armVersion = arm->version(), handVersion = hand->version();
    Frames(3);
    EXPECT_NEAR(arm->localRotation(), 30, 1e-4f);
    EXPECT_EQ(arm->version(), armVersion) << "a held bone is not set again";
    EXPECT_EQ(hand->version(), handVersion) << "nor is its child";
}

TEST_F(AnimatorTest, ADisabledMachineHoldsItsPose) {
    Param("Go", Type::Bool);
    State("A", Hold("A", 10));
    State("B", Hold("B", 50));
    Go("A", "B", {When("Go", Mode::If)});
    Start();
    Frames(2);
    animator->SetEnabled(false);
    // Set while disabled, the parameter is stored but moves nothing: five frames later the state
    // is still A, and the first frame after enabling takes the transition.
    animator->SetBool("Go", true);
    Frames(5);
    EXPECT_EQ(StateName(), "A");
    EXPECT_NEAR(arm->localRotation(), 10, 1e-3f);
    animator->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(StateName(), "B");
}

TEST_F(AnimatorTest, ResetReturnsToTheEntryStateWithDefaultParameters) {
    Param("Go", Type::Bool);
    Param("Speed", Type::Float, 0.25f);
    State("A", Hold("A", 10));
    State("B", Hold("B", 50));
    Go("A", "B", {When("Go", Mode::If)});
    // The way back when Go is false. Reset must reach A without it, in the call itself, as no
    // frame runs before the checks.
    Go("B", "A", {When("Go", Mode::IfNot)});
    Start();
    animator->SetBool("Go", true);
    animator->SetFloat("Speed", 3);
    Frames(3);
    ASSERT_EQ(StateName(), "B");
    animator->Reset();
    EXPECT_EQ(StateName(), "A");
    EXPECT_FALSE(animator->GetBool("Go"));
    // Back to the default the machine gives it, 0.25, not to zero.
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.25f);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0);
}

TEST_F(AnimatorTest, AnUnknownParameterIsAWarningOnce) {
    State("A", Hold("A", 10));
    Start();
    LogCapture log;
    for (int i = 0; i < 3; ++i) animator->SetFloat("Nope", 1);
    animator->SetTrigger("Other");
    // Warnings are counted by name: one for the three tries at Nope, one for Other.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "Animator: the machine \"Test\" has no parameter \"Nope\" (Root)"));
    Frames(1);
    EXPECT_NEAR(arm->localRotation(), 10, 1e-3f);
}

// A kept index belongs to the machine it was found in: set through the same handle after the
// controller changes, the value goes to the new machine's parameter of that name, wherever it is.
TEST_F(AnimatorTest, AParameterHandleFollowsTheControllerItSets) {
    Param("Go", Type::Bool);
    Param("Speed", Type::Float);
    State("A", Hold("A", 10));
    Start();
    AnimationMachine other;
    other.name = "Other";
    // The same names in other places: Speed moves from index 1 to 0, Lean takes index 1, and Go is
    // a Float here instead of a Bool.
    other.parameters = {{"Speed", Type::Float, 0}, {"Lean", Type::Float, 0}, {"Go", Type::Float, 0}};
    other.states = machine.states;
    other.bones = machine.bones;
    ASSERT_TRUE(other.Build());

    AnimatorParameterId speed{"Speed"}, lean{"Lean"}, go{"Go"};
    LogCapture log;
    animator->SetFloat(speed, 2);
    animator->SetFloat(lean, 5);  // not in the first machine
    animator->SetBool(go, true);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 2);
    EXPECT_TRUE(animator->GetBool("Go"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

    animator->controller = &other;
    // An index kept from the first machine would write 3 into Lean, which sits at 1 here.
    animator->SetFloat(speed, 3);
    // The first machine had no Lean; that miss must not be remembered against this one.
    animator->SetFloat(lean, 4);
    for (int i = 0; i < 3; ++i) animator->SetBool(go, true);  // a float there: warned once, not set
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 3);
    EXPECT_FLOAT_EQ(animator->GetFloat("Lean"), 4);
    EXPECT_FLOAT_EQ(animator->GetFloat("Go"), 0);
    // One for Lean on the first machine and one for Go on the second, though Go was set three
    // times there.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Animator: the parameter \"Go\" of \"Other\" is a Float, not a Bool (Root)"));
}

TEST(AnimationMachineTest, ChecksNamesKindsAndOrders) {
    AnimationClip clip;
    clip.tracks.push_back({"Arm", {Angle(0, 0)}});
    struct Case {
        const char* what;
        // Adds one fault to a machine that has state A and the parameter Speed; `field` is the
        // path the check should report it under, counted from 0, so a second state is states[1].
        std::function<void(AnimationMachine&)> spoil;
        const char* field;
    } cases[] = {
        {"a transition to a missing state",
         [](AnimationMachine& m) {
             // Given an exit time, so that the missing target is what is wrong with it; with
             // neither that nor a condition it would also be one that can never fire.
             m.transitions.push_back({"A", "Nowhere", {}, true, 1, 0, -1, -1});
         },
         "transitions[0].to"},
        {"a condition on a missing parameter",
         [](AnimationMachine& m) {
             m.transitions.push_back({"A", "A", {{"Missing", Mode::If, 0, -1}}, false, 1, 0, -1, -1});
         },
         "transitions[0].conditions[0].parameter"},
        {"a float tested like a bool",
         [](AnimationMachine& m) {
             m.transitions.push_back({"A", "A", {{"Speed", Mode::If, 0, -1}}, false, 1, 0, -1, -1});
         },
         "transitions[0].conditions[0].mode"},
        {"a transition that can never fire",
         [](AnimationMachine& m) {
             m.transitions.push_back({"A", "A", {}, false, 1, 0, -1, -1});
         },
         "transitions[0]"},
        {"an unknown entry state", [](AnimationMachine& m) { m.entryState = "B"; }, "entryState"},
        {"a rig parent that is no bone",
         [](AnimationMachine& m) {
             m.bones.push_back({"Arm", "Body", -1});
         },
         "bones[0].parent"},
        {"a blend over a missing parameter",
         [&clip](AnimationMachine& m) {
             m.states.push_back({"Blend", nullptr, "Missing", {{&clip, 0, {}, {}}}, 1, {}, -1});
         },
         "states[1].blendParameter"},
    };
    for (const Case& c : cases) {
        AnimationMachine m;
        m.parameters.push_back({"Speed", Type::Float, 0});
        m.states.push_back({"A", &clip, {}, {}, 1, {}, -1});
        c.spoil(m);
        std::vector<std::string> fields;
        // Copies the field name, as a string_view is not promised to last beyond the call.
        m.Loaded([&](std::string_view field, std::string_view) { fields.emplace_back(field); });
        // Looks for the expected path among the reports instead of comparing the list, so further
        // reports about the same machine do no harm.
        EXPECT_NE(std::find(fields.begin(), fields.end(), c.field), fields.end()) << c.what;
    }
}

}  // namespace
