/*
 * Checks a machine's data and turns the names in it into indexes, so that running it needs no
 * string lookups. Loaded works in a fixed order: parameters and the entry state, then the full
 * bone list sorted with parents first, then the states, and last the transitions. Bone indexes are
 * taken only once that list has its final order, and conditions are checked against the parameter
 * types. Problems are reported without stopping the pass. Build runs the same pass and sends the
 * reports to the log.
 */
#include "platform/animation/AnimationMachine.h"

#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/animation/AnimationClip.h"

#include <fmt/format.h>

SUNDOWN_REGISTER_ASSET(AnimationMachine);

void AnimationMachine::Parameter::Describe(Fields& f) {
    f("name", name)("type", type)("default", defaultValue);
}
void AnimationMachine::Motion::Describe(Fields& f) { f("clip", clip)("threshold", threshold); }
// motions and blendIndex are left out of the fields because Loaded derives them from the ones
// listed.
void AnimationMachine::State::Describe(Fields& f) {
    f("name", name)("clip", clip)("blendParameter", blendParameter)("blendTree", blendTree)("speed", speed);
}
void AnimationMachine::Condition::Describe(Fields& f) {
    f("parameter", parameter)("mode", mode)("threshold", threshold);
}
void AnimationMachine::Transition::Describe(Fields& f) {
    f("from", from)("to", to)("conditions", conditions)("hasExitTime", hasExitTime)("exitTime", exitTime);
    f("duration", duration);
}
void AnimationMachine::Bone::Describe(Fields& f) { f("name", name)("parent", parent); }

void AnimationMachine::Describe(Fields& f) {
    f("parameters", parameters)("states", states)("entryState", entryState)("transitions", transitions);
    f("bones", bones);
}

int AnimationMachine::FindParameter(std::string_view n) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

// Returns the first match, which Loaded relies on to notice a state name used twice.
int AnimationMachine::FindState(std::string_view n) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimationMachine::FindBone(std::string_view n) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return static_cast<int>(i);
    return -1;
}

void AnimationMachine::Loaded(const ProblemReport& problem) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name.empty())
            problem(fmt::format("parameters[{}].name", i), "a parameter needs a name");
        for (std::size_t j = 0; j < i; ++j)
            if (parameters[j].name == parameters[i].name)
                problem(fmt::format("parameters[{}].name", i),
                        fmt::format("\"{}\" is declared twice", parameters[i].name));
    }
    if (states.empty()) problem("states", "a machine needs at least one state");
    // Without a named entry state the machine starts in the first one; an unknown name is reported
    // and falls back to it too.
    entryIndex = entryState.empty() ? 0 : FindState(entryState);
    if (entryIndex < 0) {
        problem("entryState", fmt::format("no state \"{}\"", entryState));
        entryIndex = 0;
    }

    // Bones: the rig first, then whatever the clips name, each once, parents before children.
    for (std::size_t i = 0; i < bones.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (bones[j].name == bones[i].name)
                problem(fmt::format("bones[{}].name", i),
                        fmt::format("\"{}\" is listed twice", bones[i].name));
    for (State& s : states) {
        // A single clip becomes a one-entry motion list, so the code below treats clip states and
        // blend trees alike. If a state has both, the clip is used and the conflict is reported
        // further down.
        if (s.clip) {
            s.motions.assign(1, Motion{s.clip, 0, {}, {}});
        } else {
            s.motions = s.blendTree;
        }
        for (Motion& m : s.motions) {
            if (m.clip) {
                // Bones the rig does not list are added without a parent, so they become roots.
                // Looking each name up before adding it keeps a bone used by several clips from
                // being added twice.
                for (const auto& track : m.clip->tracks)
                    if (FindBone(track.bone) < 0) bones.push_back({track.bone, {}, -1});
                for (const auto& key : m.clip->sprites)
                    if (FindBone(key.bone) < 0) bones.push_back({key.bone, {}, -1});
            }
        }
    }
    std::vector<Bone> ordered;
    ordered.reserve(bones.size());
    std::vector<bool> placed(bones.size(), false);
    // Each pass moves over the bones whose parent has already been placed, until a pass places
    // none. For hand (under arm), arm (under body), body, the first pass places body, the second
    // arm and the third hand.
    for (bool progress = true; progress && ordered.size() < bones.size();) {
        progress = false;
        for (std::size_t i = 0; i < bones.size(); ++i) {
            if (placed[i]) continue;
            const Bone& b = bones[i];
            bool ready = b.parent.empty();
            for (const Bone& o : ordered) ready = ready || o.name == b.parent;
            // A bone with an unknown parent is reported and placed anyway; its parent lookup below
            // finds nothing, so it ends up as a root.
            if (!ready && FindBone(b.parent) < 0) {
                problem(fmt::format("bones[{}].parent", i), fmt::format("no bone \"{}\"", b.parent));
                ready = true;
            }
            if (!ready) continue;
            ordered.push_back(b);
            placed[i] = progress = true;
        }
    }
    // What is left is part of a loop of parents or hangs below one. Clearing the parent makes each
    // of these bones a root, so following parentIndex upwards always ends.
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (!placed[i]) {
            problem(fmt::format("bones[{}].parent", i), "the rig's parents go round in a loop");
            ordered.push_back(bones[i]);
            ordered.back().parent.clear();
        }
    bones = std::move(ordered);
    // Indexes refer to the sorted list, so they can only be set now. A parent's index is lower
    // than its child's, which lets a single forward walk handle parents first.
    for (Bone& b : bones) b.parentIndex = b.parent.empty() ? -1 : FindBone(b.parent);

    for (std::size_t i = 0; i < states.size(); ++i) {
        State& s = states[i];
        const std::string at = fmt::format("states[{}]", i);
        if (s.name.empty()) problem(at + ".name", "a state needs a name");
        if (s.name == kAnyState) problem(at + ".name", "\"Any\" names every state in transitions");
        // For a name used by states 1 and 3, FindState gives 1 at both, so only the second use is
        // reported.
        if (FindState(s.name) != static_cast<int>(i))
            problem(at + ".name", fmt::format("\"{}\" is declared twice", s.name));
        if (s.clip && !s.blendTree.empty()) problem(at, "a state plays either a clip or a blend tree");
        if (!s.clip && s.blendTree.empty()) problem(at, "a state needs a clip or a blend tree");
        s.blendIndex = -1;
        if (!s.blendTree.empty()) {
            // The lookup can give -1, so the range test has to come before the type is read from
            // parameters.
            s.blendIndex = FindParameter(s.blendParameter);
            if (s.blendIndex < 0 ||
                parameters[static_cast<std::size_t>(s.blendIndex)].type != AnimatorParameterType::Float)
                problem(at + ".blendParameter", fmt::format("no float parameter \"{}\"", s.blendParameter));
            // Equal neighbours are reported too: with thresholds 0, 0.5, 0.5 the problem is at
            // entry 2.
            for (std::size_t j = 1; j < s.blendTree.size(); ++j)
                if (s.blendTree[j].threshold <= s.blendTree[j - 1].threshold)
                    problem(fmt::format("{}.blendTree[{}].threshold", at, j), "thresholds must rise");
        }
        for (std::size_t j = 0; j < s.motions.size(); ++j) {
            Motion& m = s.motions[j];
            // The field path can name blendTree because a motion made from a state's own clip has
            // one, so an empty motion comes from a blend tree.
            if (!m.clip) {
                problem(fmt::format("{}.blendTree[{}].clip", at, j), "a motion needs a clip");
                continue;
            }
            // trackBones runs parallel to the clip's tracks and spriteBones to its sprite keys.
            // Each name is found, because the bones missing from the rig were added above.
            // Clearing first keeps a repeated pass from doubling the entries.
            m.trackBones.clear();
            for (const auto& track : m.clip->tracks) m.trackBones.push_back(FindBone(track.bone));
            m.spriteBones.clear();
            for (const auto& key : m.clip->sprites) m.spriteBones.push_back(FindBone(key.bone));
        }
    }

    for (std::size_t i = 0; i < transitions.size(); ++i) {
        Transition& t = transitions[i];
        const std::string at = fmt::format("transitions[{}]", i);
        // -1 stands for a transition that may start from any state.
        t.fromIndex = t.from == kAnyState ? -1 : FindState(t.from);
        if (t.from != kAnyState && t.fromIndex < 0)
            problem(at + ".from", fmt::format("no state \"{}\"", t.from));
        t.toIndex = FindState(t.to);
        // An unknown target is reported and then points at the first state, so toIndex is not left
        // at -1.
        if (t.toIndex < 0) {
            problem(at + ".to", fmt::format("no state \"{}\"", t.to));
            t.toIndex = 0;
        }
        if (t.duration < 0) problem(at + ".duration", "a cross-fade cannot last less than 0 s");
        if (t.conditions.empty() && !t.hasExitTime)
            problem(at, "a transition needs a condition or an exit time, or it never lets go");
        for (std::size_t j = 0; j < t.conditions.size(); ++j) {
            Condition& c = t.conditions[j];
            c.index = FindParameter(c.parameter);
            const std::string cat = fmt::format("{}.conditions[{}]", at, j);
            // The condition keeps index -1, and skipping the rest avoids reading parameters with
            // it.
            if (c.index < 0) {
                problem(cat + ".parameter", fmt::format("no parameter \"{}\"", c.parameter));
                continue;
            }
            const auto type = parameters[static_cast<std::size_t>(c.index)].type;
            // The kind of parameter and the kind of test have to agree: a Bool with Greater gives
            // flag true and test false, a Float with If the reverse, and both are reported.
            const bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            const bool test = c.mode == AnimatorConditionMode::If || c.mode == AnimatorConditionMode::IfNot;
            if (flag != test)
                problem(cat + ".mode", flag ? "a bool or trigger is tested with If or IfNot"
                                            : "a number is compared with Greater, Less, Equals or NotEqual");
            // IfNot passes the comparison above, since a trigger counts as a flag, so it needs a
            // check of its own.
            if (type == AnimatorParameterType::Trigger && c.mode == AnimatorConditionMode::IfNot)
                problem(cat + ".mode", "a trigger is tested with If");
        }
    }
    // Each state's ways out, so a frame looks at those alone.
    fromAnyState.clear();
    // Both lists are emptied first, so a repeated pass does not add to old entries. Indexes go in
    // ascending order, which keeps the declared order within each list: transitions from Any,
    // state 0, Any give fromAnyState {0, 2} and fromState[0] {1}.
    fromState.assign(states.size(), {});
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const int from = transitions[i].fromIndex;
        (from < 0 ? fromAnyState : fromState[static_cast<std::size_t>(from)]).push_back(static_cast<int>(i));
    }
}

// Returns false if at least one problem was reported. The indexes are filled in either way, with
// the fallbacks Loaded chose, so a caller has to check the result.
bool AnimationMachine::Build() {
    bool ok = true;
    Loaded([&](std::string_view field, std::string_view message) {
        Log::Error(fmt::format("AnimationMachine {}: {}: {}", name, field, message));
        ok = false;
    });
    return ok;
}
