/*
 * Turns parameter values into a blended pose and writes it to the bones' transforms once per
 * evaluation. Evaluate moves the state clocks forward, ends a finished cross-fade, picks at most
 * one new transition, sums the weighted clip samples into pose_ and lets Apply add them to the
 * rest pose. bindings_ and pose_ run parallel to the machine's bones and values_ to its
 * parameters, so the indices built into the machine serve all three. These lists fit only the
 * machine in bound_; the setters and Evaluate go through Ready, which binds again when controller
 * has changed.
 */
#include "platform/animation/Animator.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/animation/AnimationModule.h"
#include "platform/render/SpriteRenderer.h"

#include <fmt/format.h>

#include <algorithm>

SUNDOWN_REGISTER_COMPONENT(Animator);

namespace {

using Type = AnimatorParameterType;
using Mode = AnimatorConditionMode;

// The enumerator's value is the index into names, so the two lists must keep the same order.
std::string_view TypeLabel(Type t) { return EnumNames<Type>::names[static_cast<int>(t)]; }

// Shows the parameters as one record in the dump and the developer overlay.
struct ParameterView {
    const AnimationMachine* machine;
    const std::vector<float>* values;
    void Describe(Fields& f) {
        if (!machine) return;
        // Stops at the shorter list, because values can still belong to the previous machine until
        // the animator binds again.
        for (std::size_t i = 0; i < machine->parameters.size() && i < values->size(); ++i) {
            const auto& p = machine->parameters[i];
            const float v = (*values)[i];
            switch (p.type) {
                case Type::Float: f.Property(p.name, v); break;
                case Type::Int: f.Property(p.name, static_cast<int>(v)); break;
                case Type::Bool:
                case Type::Trigger: f.Property(p.name, v != 0); break;
            }
        }
    }
};

}  // namespace

// Without a controller at this point, binding waits for the first setter call or evaluation,
// through Ready.
void Animator::Awake() {
    if (controller) Rebind();
}

void Animator::OnEnable() {
    if (Engine* engine = Engine::Current()) engine->Module<AnimationModule>().Add(*this);
}

void Animator::OnDisable() {
    if (Engine* engine = Engine::Current())
        if (AnimationModule* module = engine->FindModule<AnimationModule>()) module->Remove(*this);
}

// Sets bound_ before anything else, so that the Reset at the end finds it equal to controller and
// fills in the values instead of calling back here. Called in the middle of a clip, it takes the
// posed transforms as rest, and later clip offsets are added on top of them.
void Animator::Rebind() {
    bound_ = controller;
    bindings_.clear();
    values_.clear();
    pose_.clear();
    weights_.clear();
    nextWeights_.clear();
    if (!controller) return;
    // Sizes the weight buffers for the state with the most motions, so Weigh can write one entry
    // per motion for whichever state plays without allocating. Starting from 1 keeps one entry
    // even when no state has a motion.
    std::size_t motions = 1;
    for (const auto& s : controller->states) motions = std::max(motions, s.motions.size());
    weights_.assign(motions, 0.0f);
    nextWeights_.assign(motions, 0.0f);
    for (const auto& bone : controller->bones) {
        Binding b;
        if (SceneObject* o = gameObject().FindInChildren(bone.name)) {
            Transform& t = o->transform();
            b.transform = &t;
            b.sprite = o->GetComponent<SpriteRenderer>();
            b.restPosition = t.localPosition();
            b.restAngle = t.localRotation();
            b.restScale = t.localScale();
        } else {
            Log::Warning(fmt::format("Animator: no bone \"{}\" of the machine \"{}\" under this object",
                                     bone.name, controller->name),
                         &gameObject());
        }
        // A bone that was not found still gets an entry, with a null transform, because the
        // machine's bone indices are used directly on this list.
        bindings_.push_back(b);
    }
    pose_.assign(bindings_.size(), BonePose{});
    Reset();
}

void Animator::Reset() {
    if (bound_ != controller) {
        Rebind();  // resets as well
        return;
    }
    values_.clear();
    if (controller)
        for (const auto& p : controller->parameters) values_.push_back(p.defaultValue);
    // Keeps the index within the states: with three states, an entryIndex of 5 becomes 2. With no
    // states it becomes 0, and Ready then refuses to evaluate.
    current_ = controller ? std::clamp(controller->entryIndex, 0,
                                       std::max(0, static_cast<int>(controller->states.size()) - 1))
                          : 0;
    next_ = -1;
    stateTime_ = nextTime_ = fade_ = fadeDuration_ = 0;
}

// Assigning another machine to controller takes effect here, on the next setter call or
// evaluation. That rebinding also puts the parameters back to their defaults, so values set for
// the old machine are gone.
bool Animator::Ready() {
    if (!controller || controller->states.empty()) return false;
    if (bound_ != controller) Rebind();
    return true;
}

// Returns the index of a parameter whose type is a or b, else -1 after a warning. Passing the same
// type twice demands exactly that type; GetBool passes two so that it reads triggers as well. The
// names in warned_ keep a call made every frame from filling the log, and the list is mutable so
// that the const getters can add to it.
int Animator::Parameter(std::string_view name, Type a, Type b) const {
    const int i = controller ? controller->FindParameter(name) : -1;
    const bool fits = i >= 0 && (controller->parameters[static_cast<std::size_t>(i)].type == a ||
                                 controller->parameters[static_cast<std::size_t>(i)].type == b);
    if (fits && static_cast<std::size_t>(i) < values_.size()) return i;
    for (const std::string& w : warned_)
        if (w == name) return -1;
    warned_.emplace_back(name);
    const std::string machine = controller ? controller->name : std::string("(none)");
    if (i < 0)
        Log::Warning(fmt::format("Animator: the machine \"{}\" has no parameter \"{}\"", machine, name),
                     &gameObject());
    else
        Log::Warning(
            fmt::format("Animator: the parameter \"{}\" of \"{}\" is a {}, not a {}", name, machine,
                        TypeLabel(controller->parameters[static_cast<std::size_t>(i)].type), TypeLabel(a)),
            &gameObject());
    return -1;
}

void Animator::Set(std::string_view name, float value, Type a, Type b) {
    if (!Ready()) return;
    const int i = Parameter(name, a, b);
    if (i >= 0) values_[static_cast<std::size_t>(i)] = value;
}

void Animator::Set(AnimatorParameterId& id, float value, Type type) {
    if (!Ready()) return;
    // The name and type are checked only when the machine differs from the last one, so a handle
    // used with a second type would skip the type check. A failed lookup is kept as -1 too and is
    // not repeated for that machine. The index depends on the machine alone, so animators playing
    // the same one can share a handle.
    if (id.machine_ != controller) {
        id.index_ = Parameter(id.name_, type, type);
        id.machine_ = controller;
    }
    if (id.index_ >= 0 && static_cast<std::size_t>(id.index_) < values_.size())
        values_[static_cast<std::size_t>(id.index_)] = value;
}

void Animator::SetFloat(AnimatorParameterId& id, float value) { Set(id, value, Type::Float); }
void Animator::SetBool(AnimatorParameterId& id, bool value) { Set(id, value ? 1.0f : 0.0f, Type::Bool); }

void Animator::SetFloat(std::string_view name, float value) { Set(name, value, Type::Float, Type::Float); }
void Animator::SetInt(std::string_view name, int value) {
    Set(name, static_cast<float>(value), Type::Int, Type::Int);
}
void Animator::SetBool(std::string_view name, bool value) {
    Set(name, value ? 1.0f : 0.0f, Type::Bool, Type::Bool);
}
void Animator::SetTrigger(std::string_view name) { Set(name, 1, Type::Trigger, Type::Trigger); }
void Animator::ResetTrigger(std::string_view name) { Set(name, 0, Type::Trigger, Type::Trigger); }

// A name that is missing or of the wrong type reads as 0, after the warning from Parameter.
float Animator::GetFloat(std::string_view name) const {
    const int i = Parameter(name, Type::Float, Type::Float);
    return i >= 0 ? values_[static_cast<std::size_t>(i)] : 0.0f;
}
int Animator::GetInt(std::string_view name) const {
    const int i = Parameter(name, Type::Int, Type::Int);
    return i >= 0 ? static_cast<int>(values_[static_cast<std::size_t>(i)]) : 0;
}
bool Animator::GetBool(std::string_view name) const {
    const int i = Parameter(name, Type::Bool, Type::Trigger);
    return i >= 0 && values_[static_cast<std::size_t>(i)] != 0;
}

// The returned view points into the machine's own string, so it must not outlive the machine.
std::string_view Animator::CurrentStateName() const {
    if (!controller || current_ >= static_cast<int>(controller->states.size())) return {};
    return controller->states[static_cast<std::size_t>(current_)].name;
}

std::string_view Animator::NextStateName() const {
    if (!controller || next_ < 0 || next_ >= static_cast<int>(controller->states.size())) return {};
    return controller->states[static_cast<std::size_t>(next_)].name;
}

bool Animator::Holds(const AnimationMachine::Transition& t, int state, float stateTime) const {
    if (t.fromIndex >= 0 && t.fromIndex != state) return false;
    // A transition from "Any" may not restart the state that plays or the one being faded into.
    // Without this, a bool that stays set would start the same state again and again. While no
    // fade runs next_ is -1, so a target index left at -1 is refused as well.
    if (t.fromIndex < 0 && (t.toIndex == state || t.toIndex == next_)) return false;
    // State time counts cycles and is not wrapped, so once passed, the exit time stays passed:
    // with exitTime 0.9, a state at 1.2 cycles may leave at once instead of waiting for 1.9.
    if (t.hasExitTime && stateTime < t.exitTime) return false;
    for (const auto& c : t.conditions) {
        // A condition whose parameter was not resolved blocks its transition. A transition with no
        // conditions holds as soon as its exit time allows.
        if (c.index < 0 || static_cast<std::size_t>(c.index) >= values_.size()) return false;
        const float v = values_[static_cast<std::size_t>(c.index)];
        bool ok = false;
        switch (c.mode) {
            case Mode::If: ok = v != 0; break;
            case Mode::IfNot: ok = v == 0; break;
            case Mode::Greater: ok = v > c.threshold; break;
            case Mode::Less: ok = v < c.threshold; break;
            // An exact comparison, which suits ints: a float holds them exactly up to 16,777,216.
            // A float parameter has to match the threshold to the last bit.
            case Mode::Equals: ok = v == c.threshold; break;
            case Mode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

const AnimationMachine::Transition* Animator::Pick(int state, float stateTime) const {
    // Any-state transitions first: they are how triggers interrupt whatever plays.
    const auto& transitions = controller->transitions;
    for (const int i : controller->fromAnyState) {
        const auto& t = transitions[static_cast<std::size_t>(i)];
        if (Holds(t, state, stateTime)) return &t;
    }
    // The transitions of a state are tried in the machine's order and the first that holds wins,
    // so that order is their priority.
    if (static_cast<std::size_t>(state) >= controller->fromState.size()) return nullptr;
    for (const int i : controller->fromState[static_cast<std::size_t>(state)]) {
        const auto& t = transitions[static_cast<std::size_t>(i)];
        if (Holds(t, state, stateTime)) return &t;
    }
    return nullptr;
}

// Clears only the triggers named by the transition taken. A trigger set during a cross-fade stays
// set until then, since Evaluate picks no transition while one runs.
void Animator::Consume(const AnimationMachine::Transition& t) {
    for (const auto& c : t.conditions)
        if (c.index >= 0 && controller->parameters[static_cast<std::size_t>(c.index)].type == Type::Trigger)
            values_[static_cast<std::size_t>(c.index)] = 0;
}

// Writes one weight per motion, summing to 1, and returns the weighted clip length in seconds.
// With thresholds 0, 1 and 3 and a value of 2, motions 1 and 2 weigh 0.5 each; if their clips last
// 1.0 s and 0.6 s, a cycle takes 0.8 s. A state without motions leaves w untouched and has a cycle
// of one second.
float Animator::Weigh(const AnimationMachine::State& s, float* w) const {
    const std::size_t n = s.motions.size();
    if (n == 0) return 1;
    // Motion a weighs wa and motion b (if any) wb; the others nothing.
    std::size_t a = 0, b = n;
    float wa = 1, wb = 0;
    if (n > 1 && s.blendIndex >= 0) {
        const float v = values_[static_cast<std::size_t>(s.blendIndex)];
        if (v <= s.motions.front().threshold) {
            a = 0;
        } else if (v >= s.motions.back().threshold) {
            a = n - 1;
        } else {
            // The value lies between the first and last thresholds here, and the loop stops at n -
            // 2 at the latest, so motion i + 1 exists.
            std::size_t i = 0;
            while (i + 2 < n && s.motions[i + 1].threshold <= v) ++i;
            const float t = Mathf::InverseLerp(s.motions[i].threshold, s.motions[i + 1].threshold, v);
            a = i;
            wa = 1 - t;
            b = i + 1;
            wb = t;
        }
    }
    float length = 0;
    for (std::size_t i = 0; i < n; ++i) {
        w[i] = i == a ? wa : i == b ? wb : 0.0f;
        if (s.motions[i].clip) length += w[i] * s.motions[i].clip->length;
    }
    // Callers divide by this length, so clips of almost no length count as one second.
    return length > 1e-6f ? length : 1.0f;
}

void Animator::Accumulate(const AnimationMachine::State& s, float stateTime, float weight, const float* w,
                          bool addRest) {
    if (weight <= 0) return;
    // Plain pointers and counts taken once: the calls below would make the compiler read them again
    // for every track.
    BonePose* const pose = pose_.data();
    const std::size_t bones = pose_.size();
    // The rest pose, for bones no clip moves (the first state's share is set with the cleared pose).
    if (addRest)
        for (std::size_t b = 0; b < bones; ++b) pose[b].scale += Vec2{weight, weight};
    for (std::size_t m = 0; m < s.motions.size(); ++m) {
        const auto& motion = s.motions[m];
        const float k = weight * w[m];
        if (k <= 0 || !motion.clip) continue;
        const AnimationClip& clip = *motion.clip;
        // Every clip of a blend is read at the same fraction of its own length, which keeps their
        // cycles in step. At 0.5 cycles a clip of 0.8 s is read at 0.4 s and one of 0.6 s at 0.3
        // s.
        const float t = clip.ClipTime(stateTime * clip.length);
        const AnimationClip::Track* const tracks = clip.tracks.data();
        const int* const trackBones = motion.trackBones.data();
        const std::size_t n = std::min(clip.tracks.size(), motion.trackBones.size());
        AnimationClip::Span span;
        for (std::size_t i = 0; i < n; ++i) {
            const AnimationClip::Track& track = tracks[i];
            // A track with the same key times as the one before reuses its span. The search
            // therefore has to come before the bone check below: skipping it for an unbound bone
            // would hand the next track a span from some earlier one.
            if (i == 0 || !track.timesAsBefore) span = clip.Locate(track, t);
            const int b = trackBones[i];
            if (b < 0 || static_cast<std::size_t>(b) >= bones) continue;
            BonePose& p = pose[b];
            // A track of angles alone would add 0 to the position and the scale, which changes no
            // bits there (sums that start from +0 are never -0).
            if (track.anglesOnly && span.a >= 0 && span.u == span.u) {
                p.angle += clip.AngleAt(track, span) * k;
                continue;
            }
            const BonePose sample = clip.Sample(track, span);
            p.angle += sample.angle * k;
            p.position += sample.position * k;
            // Scale is summed as a difference from 1 on top of the rest share. A state at weight
            // 0.25 with a sampled scale of 2 gives 0.25 + 0.25 = 0.5; with 0.75 from a state at
            // rest the total is 1.25.
            p.scale += (sample.scale - Vec2{1, 1}) * k;
        }
    }
}

void Animator::ApplySprites(const AnimationMachine::State& s, float stateTime, const float* weights) {
    if (std::none_of(s.motions.begin(), s.motions.end(),
                     [](const auto& m) { return m.clip && !m.clip->sprites.empty(); }))
        return;  // nothing to swap, whichever motion weighs most
    // The heaviest motion decides the sprites: swaps do not blend.
    std::size_t best = 0;
    // On equal weights the earlier motion wins.
    for (std::size_t i = 1; i < s.motions.size(); ++i)
        if (weights[i] > weights[best]) best = i;
    if (best >= s.motions.size() || !s.motions[best].clip) return;
    const auto& motion = s.motions[best];
    const AnimationClip& clip = *motion.clip;
    // If the heaviest motion has no sprite keys, the renderers keep the sprites they last had.
    if (clip.sprites.empty()) return;
    const float t = clip.ClipTime(stateTime * clip.length);
    for (std::size_t i = 0; i < clip.sprites.size() && i < motion.spriteBones.size(); ++i) {
        const int b = motion.spriteBones[i];
        if (b < 0) continue;
        SpriteRenderer* sr = bindings_[static_cast<std::size_t>(b)].sprite;
        // Several keys can name one bone, so only the key that SpriteAt returns for the current
        // time may write its sprite.
        const AnimationClip::SpriteKey* key = clip.SpriteAt(clip.sprites[i].bone, t);
        if (sr && key == &clip.sprites[i] && sr->sprite != key->sprite) sr->sprite = key->sprite;
    }
}

// Caches the cosine and sine under the exact angle given, which Apply compares bit for bit before
// it uses them again.
void Animator::Turn::Set(float by) {
    const float a = by * kDeg2Rad;
    degrees = by;
    c = std::cos(a);
    s = std::sin(a);
    known = true;
}

void Animator::Apply() {
    const AnimationMachine::Bone* const bones = controller->bones.data();
    // Plain pointers and a count taken once: the calls below would make the compiler read them again
    // for every bone.
    Binding* const bindings = bindings_.data();
    const BonePose* const pose = pose_.data();
    const std::size_t n = std::min(bindings_.size(), controller->bones.size());
    // Posed position and angle of each bone in the bones' common parent space, parents first.
    for (std::size_t i = 0; i < n; ++i) {
        Binding& b = bindings[i];
        const BonePose& p = pose[i];
        const int parent = bones[i].parentIndex;
        Vec2 at = b.restPosition.xy() + p.position;
        float angle = b.restAngle + p.angle;
        // Parents must come before their children, since the parent's transform is read after this
        // loop has posed it. Its angle already includes the turns of its own ancestors, so a turn
        // passes down the whole chain; scale does not. A bone without a usable parent moves from
        // its own rest position.
        if (parent >= 0 && static_cast<std::size_t>(parent) < i && bindings[parent].transform) {
            Binding& q = bindings[parent];
            const float turn = q.transform->localRotation() - q.restAngle;
            // Swings the offset from the parent, clip movement included, around the parent's posed
            // position. A child resting at (0, -1) from its parent lands at (1, 0) from it when
            // the parent turns by 90 degrees.
            at = q.transform->localPosition().xy() +
                 q.childTurn.Apply(b.restPosition.xy() - q.restPosition.xy() + p.position, turn);
            angle += turn;
        }
        if (!b.transform) continue;
        const Vec3 position{at, b.restPosition.z};
        const Vec3 scale{b.restScale.x * p.scale.x, b.restScale.y * p.scale.y, b.restScale.z};
        // A bone the pose leaves where it is (held by a clip, or not keyed at all) is not touched,
        // so nothing below it hears of a change.
        if (Mathf::SameBits(b.transform->localPosition(), position) &&
            Mathf::SameBits(b.transform->localRotation(), angle) &&
            Mathf::SameBits(b.transform->localScale(), scale))
            continue;
        b.transform->SetLocalPose(position, angle, scale);
    }
}

void Animator::Evaluate(float dt) {
    if (!Ready()) return;
    const auto& states = controller->states;
    const auto& cur = states[static_cast<std::size_t>(current_)];
    const float step = dt * speed;
    // The motions' weights of the current and the next state, weighed once: they stay as they are
    // unless a transition starts (it may reset a trigger, and changes a state).
    float* curWeights = weights_.data();
    float* nextWeights = nextWeights_.data();
    // Seconds become cycles: a step of 0.02 s in a state with speed 2 and a 0.5 s cycle adds 0.08.
    // Weigh has to run each time, as a changed blend value changes the cycle length.
    stateTime_ += step * cur.speed / Weigh(cur, curWeights);
    if (next_ >= 0) {
        const auto& nx = states[static_cast<std::size_t>(next_)];
        nextTime_ += step * nx.speed / Weigh(nx, nextWeights);
        // The fade runs on plain dt, so the animator's speed does not change how long a cross-fade
        // takes.
        fade_ += dt;
        if (fade_ >= fadeDuration_) {
            current_ = next_;
            // The new state goes on from the time it reached during the fade, so its motion does
            // not jump. Swapping the pointers keeps curWeights matched to current_.
            stateTime_ = nextTime_;
            next_ = -1;
            std::swap(curWeights, nextWeights);
        }
    }
    bool weighed = true;
    if (next_ < 0) {
        if (const auto* t = Pick(current_, stateTime_)) {
            Consume(*t);
            // Only a positive duration starts a fade, so the division by fadeDuration_ below never
            // meets zero. With a duration of zero the target is current at once and is posed this
            // same frame.
            if (t->duration > 0) {
                next_ = t->toIndex;
                nextTime_ = fade_ = 0;
                fadeDuration_ = t->duration;
            } else {
                current_ = t->toIndex;
                stateTime_ = 0;
            }
            weighed = false;
        }
    }

    const float wNext = next_ >= 0 ? Mathf::Clamp01(fade_ / fadeDuration_) : 0.0f;
    const float wFrom = 1 - wNext;
    // Cleared, with the first state's share of the rest pose (what Accumulate would add to 0).
    const float restScale = wFrom <= 0 ? 0.0f : wFrom;
    for (BonePose& p : pose_) p = {{}, 0, {restScale, restScale}};
    // Looked up again because current_ may have changed since cur was taken.
    const auto& from = states[static_cast<std::size_t>(current_)];
    if (!weighed) Weigh(from, curWeights);
    Accumulate(from, stateTime_, wFrom, curWeights, false);
    if (next_ >= 0) {
        const auto& to = states[static_cast<std::size_t>(next_)];
        if (!weighed) Weigh(to, nextWeights);
        Accumulate(to, nextTime_, wNext, nextWeights, true);
    }
    Apply();
    // Sprites switch past the middle of the fade; at exactly 0.5 the current state still decides.
    // Without a fade wNext is 0, so next_ is not used as an index.
    if (wNext > 0.5f) ApplySprites(states[static_cast<std::size_t>(next_)], nextTime_, nextWeights);
    else ApplySprites(from, stateTime_, curWeights);
}

void Animator::Describe(Fields& f) {
    f("controller", controller)("speed", speed);
    f.Property("state", std::string(CurrentStateName()));
    f.Property("nextState", std::string(NextStateName()));
    f.Property("normalizedTime", stateTime_);
    f.Property("parameters", ParameterView{controller, &values_});
}
