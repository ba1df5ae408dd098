#pragma once
// An animation state machine as content: parameters (float, int, bool, trigger), states that play a
// clip or a 1D blend of clips over a float parameter, and transitions between them on conditions,
// with an optional exit time and a cross-fade. Transitions from "Any" leave whichever state plays
// (the current one excepted). `bones` orders the rig: a bone with a parent turns and moves with it,
// so a clip keys a lower leg's bend on top of the upper leg's swing. Animator plays a machine.
#include "platform/DataAsset.h"

#include <string>
#include <string_view>
#include <vector>

class AnimationClip;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
template <>
struct EnumNames<AnimatorParameterType> {
    static constexpr std::string_view names[] = {"Float", "Int", "Bool", "Trigger"};
};

// If / IfNot test a bool or trigger; the others compare a float or int with the threshold.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
template <>
struct EnumNames<AnimatorConditionMode> {
    static constexpr std::string_view names[] = {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};
};

class AnimationMachine : public DataAsset {
    SUNDOWN_ASSET(AnimationMachine)

    static constexpr std::string_view kAnyState = "Any";

    struct Parameter {
        std::string name;
        AnimatorParameterType type = AnimatorParameterType::Float;
        float defaultValue = 0;  // bools and triggers: non-zero is set
        void Describe(Fields& f);
    };
    struct Motion {
        const AnimationClip* clip = nullptr;
        float threshold = 0;  // the blend parameter's value at which only this clip plays
        void Describe(Fields& f);
        std::vector<int> trackBones;   // built: the machine's bone of each track of the clip
        std::vector<int> spriteBones;  // built: the machine's bone of each sprite key
    };
    struct State {
        std::string name;
        const AnimationClip* clip = nullptr;  // a plain state
        std::string blendParameter;           // a blend tree: a float parameter...
        std::vector<Motion> blendTree;        // ...and its motions in rising threshold order
        float speed = 1;
        void Describe(Fields& f);
        std::vector<Motion> motions;  // built: the one clip, or the blend tree
        int blendIndex = -1;          // built: the blend parameter
    };
    struct Condition {
        std::string parameter;
        AnimatorConditionMode mode = AnimatorConditionMode::If;
        float threshold = 0;
        void Describe(Fields& f);
        int index = -1;  // built
    };
    struct Transition {
        std::string from;  // a state, or "Any"
        std::string to;
        std::vector<Condition> conditions;  // all must hold
        bool hasExitTime = false;
        float exitTime = 1;     // normalised time of `from` (cycles played) before it may leave
        float duration = 0.1f;  // cross-fade, seconds
        void Describe(Fields& f);
        int fromIndex = -1, toIndex = -1;  // built; fromIndex -1 for Any
    };
    struct Bone {
        std::string name;
        std::string parent;  // empty: moves on its own
        void Describe(Fields& f);
        int parentIndex = -1;  // built
    };

    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::string entryState;  // empty: the first state
    std::vector<Transition> transitions;
    std::vector<Bone> bones;  // built: every bone a clip names joins this list

    int entryIndex = 0;  // built
    // Built: the transitions from "Any" (or from no known state), and those from each state, in order.
    std::vector<int> fromAnyState;
    std::vector<std::vector<int>> fromState;

    int FindParameter(std::string_view parameterName) const;
    int FindState(std::string_view stateName) const;
    // Resolves names to indices, orders the bones parents first and checks everything; reports each
    // problem. Content loading runs it; a machine built in code calls it before use.
    void Loaded(const ProblemReport& problem) override;
    bool Build();  // the same, logging the problems; false when there were any

    void Describe(Fields& f) override;

private:
    int FindBone(std::string_view boneName) const;
};
