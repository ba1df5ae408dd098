#pragma once
// Plays an AnimationMachine on the bones under its object: the machine's parameters are set by name
// from game code; each frame, after Update, the animation module advances the current state (and a
// cross-fade into the next), checks transitions and writes the blended pose to the bones' local
// position, angle and scale, relative to the rest pose they had when the animator bound them.
// Disabled, it leaves the pose as it is. Nothing is allocated once it has bound its bones.
#include "platform/Component.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationMachine.h"

#include <string>
#include <string_view>
#include <vector>

class SpriteRenderer;

// A parameter's name, looked up in a machine once and kept as its index for code that sets it every
// frame; looked up again when the animator plays another machine. One handle serves one type.
class AnimatorParameterId {
public:
    explicit AnimatorParameterId(std::string_view name) : name_(name) {}
    std::string_view name() const { return name_; }

private:
    std::string name_;
    const AnimationMachine* machine_ = nullptr;  // the machine index_ was looked up in
    int index_ = -1;

    friend class Animator;
};

class Animator : public Component {
    SUNDOWN_COMPONENT(Animator)

public:
    const AnimationMachine* controller = nullptr;
    float speed = 1;  // multiplies every state's speed

    // Set by name; a name the machine does not declare is a warning (once per name), not a crash.
    void SetFloat(std::string_view name, float value);
    void SetInt(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInt(std::string_view name) const;
    bool GetBool(std::string_view name) const;  // bools and triggers
    // The same, by a handle that keeps the name's index (and warns as the names do).
    void SetFloat(AnimatorParameterId& id, float value);
    void SetBool(AnimatorParameterId& id, bool value);

    // Back to the entry state at its start, parameters at their defaults; the pose is written on the
    // next evaluation.
    void Reset();
    // Finds the machine's bones under this object again and takes their current pose as the rest pose.
    void Rebind();

    // Advances by dt seconds and writes the pose (the animation module calls it every frame).
    void Evaluate(float dt);

    std::string_view CurrentStateName() const;
    std::string_view NextStateName() const;              // empty unless cross-fading
    float NormalizedTime() const { return stateTime_; }  // cycles of the current state played
    bool IsInTransition() const { return next_ >= 0; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Describe(Fields& f) override;

private:
    // A bone's turn from its rest angle and its cosine and sine, worked out again only for another
    // turn than the last: its children all turn by it, and a bone at rest keeps it frame after frame.
    struct Turn {
        float degrees = 0, c = 1, s = 0;
        bool known = false;
        // v turned by `by` degrees.
        Vec2 Apply(Vec2 v, float by) {
            if (!known || !Mathf::SameBits(by, degrees)) [[unlikely]]
                Set(by);
            return {v.x * c - v.y * s, v.x * s + v.y * c};
        }
        void Set(float by);
    };
    struct Binding {
        Transform* transform = nullptr;
        SpriteRenderer* sprite = nullptr;
        Vec3 restPosition;
        float restAngle = 0;
        Vec3 restScale{1, 1, 1};
        Turn childTurn;  // of this bone, for its children
    };
    int Parameter(std::string_view name, AnimatorParameterType a, AnimatorParameterType b) const;
    void Set(std::string_view name, float value, AnimatorParameterType a, AnimatorParameterType b);
    void Set(AnimatorParameterId& id, float value, AnimatorParameterType type);
    bool Holds(const AnimationMachine::Transition& t, int state, float stateTime) const;
    void Consume(const AnimationMachine::Transition& t);
    const AnimationMachine::Transition* Pick(int state, float stateTime) const;
    // The state's motions' weights for the current parameters, and its cycle length.
    float Weigh(const AnimationMachine::State& s, float* weights) const;
    // Adds the state's pose at `weight`; addRest adds its share of the rest pose too (the first
    // state's is set when the pose is cleared).
    void Accumulate(const AnimationMachine::State& s, float stateTime, float weight,
                    const float* motionWeights, bool addRest);
    void Apply();
    void ApplySprites(const AnimationMachine::State& s, float stateTime, const float* motionWeights);
    bool Ready();

    const AnimationMachine* bound_ = nullptr;
    std::vector<Binding> bindings_;
    std::vector<float> values_;
    std::vector<BonePose> pose_;
    std::vector<float> weights_, nextWeights_;  // scratch: motion weights of the current and next state
    mutable std::vector<std::string> warned_;
    int current_ = 0, next_ = -1;
    float stateTime_ = 0, nextTime_ = 0;  // normalised times (cycles)
    float fade_ = 0, fadeDuration_ = 0;   // seconds into the cross-fade, and its length
    int moduleIndex_ = -1;

    friend class AnimationModule;
};
