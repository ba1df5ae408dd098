/*
 * Works out a bone's pose at a moment of a clip. ClipTime first brings a playing time into the
 * clip, Locate then finds the keys around it, and Sample blends them. Locate wraps a time by one
 * cycle at most, so it relies on being given a time from ClipTime. Loaded sets the per-track
 * flags, one of which picks Sample's shortcut, so it has to run again after keys change.
 */
#include "platform/animation/AnimationClip.h"

#include "platform/TypeRegistry.h"

#include <fmt/format.h>

#include <algorithm>

SUNDOWN_REGISTER_ASSET(AnimationClip);

namespace {

BonePose PoseOf(const AnimationClip::Key& k) { return {k.position, k.angle, k.scale}; }

// AnimationClip::Spline on each axis.
Vec2 Curve(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
    return {AnimationClip::Spline(p0.x, p1.x, p2.x, p3.x, t),
            AnimationClip::Spline(p0.y, p1.y, p2.y, p3.y, t)};
}

}  // namespace

BonePose BonePose::Blend(const BonePose& a, const BonePose& b, float t) {
    return {Mathf::Lerp(a.position, b.position, t), Mathf::Lerp(a.angle, b.angle, t),
            Mathf::Lerp(a.scale, b.scale, t)};
}

float AnimationClip::ClipTime(float t) const {
    if (length <= 0) return 0;
    if (!loop) return Mathf::Clamp(t, 0.0f, length);
    // fmod keeps the sign of t, hence the correction: with length 2, 5 gives 1, and -0.5 stays
    // -0.5 and becomes 1.5.
    const float w = std::fmod(t, length);
    return w < 0 ? w + length : w;
}

AnimationClip::Span AnimationClip::Locate(const Track& track, float t) const {
    const std::vector<Key>& k = track.keys;
    const int n = static_cast<int>(k.size());
    Span span;
    if (n == 0) return span;
    span.a = 0;
    // A single key is shown as it is, since a Span starts with hold set.
    if (n == 1) return span;
    // The segment [i, i+1] holding t; with looping, the last key runs on to the first one a cycle later.
    int i = -1;
    float t0 = 0, t1 = 0;
    if (t < k[0].time || t >= k[n - 1].time) {
        if (!loop) {
            span.a = t < k[0].time ? 0 : n - 1;
            return span;
        }
        // The gap from the last key round to the first. With keys at 0.2 and 0.8 and length 1, t =
        // 0.1 becomes 1.1 between 0.8 and 1.2, so u is 0.75.
        i = n - 1;
        t0 = k[n - 1].time;
        t1 = k[0].time + length;
        if (t < k[0].time) t += length;
    } else {
        while (i + 1 < n - 1 && k[i + 2].time <= t) ++i;
        // The scan stops one short, so this step lands on the last key at or before t; of several
        // keys at the same time, the last one is taken.
        ++i;
        t0 = k[i].time;
        t1 = k[i + 1].time;
    }
    // Two keys at the same time would divide by zero; the fraction is then 0, which gives key a.
    span.u = t1 > t0 ? Mathf::Clamp01((t - t0) / (t1 - t0)) : 0.0f;
    span.hold = false;
    // j lies within one key of the segment, so a loop wraps it by one cycle at most.
    const auto at = [&](int j) {
        // With two looping keys and i = 1, i + 2 = 3 wraps to key 1. Without a loop the end keys
        // stand in for their missing neighbours.
        return loop ? (j < 0 ? j + n : (j >= n ? j - n : j)) : Mathf::Clamp(j, 0, n - 1);
    };
    span.p = at(i - 1);
    span.a = at(i);
    span.b = at(i + 1);
    span.q = at(i + 2);
    return span;
}

BonePose AnimationClip::Sample(const Track& track, const Span& span) const {
    // A track without keys leaves the bone in its rest pose.
    if (span.a < 0) return {};
    const std::vector<Key>& k = track.keys;
    const auto key = [&](int j) -> const Key& { return k[static_cast<std::size_t>(j)]; };
    const Key& a = key(span.a);
    if (span.hold) return PoseOf(a);
    const Key& b = key(span.b);
    // A NaN fraction fails the u == u test below and takes the general path, because AngleAt
    // expects a number.
    const float u = span.u;
    // Keys that all hold position 0 and scale 1 blend to exactly those, on a line or a curve alike
    // (every difference is 0, and the curve's 2 * 1 halved is 1).
    if (track.anglesOnly && u == u) {
        BonePose pose;
        pose.angle = AngleAt(track, span);
        return pose;
    }
    if (!smooth) return BonePose::Blend(PoseOf(a), PoseOf(b), u);
    const Key &p = key(span.p), &q = key(span.q);
    return {Curve(p.position, a.position, b.position, q.position, u),
            Spline(p.angle, a.angle, b.angle, q.angle, u), Curve(p.scale, a.scale, b.scale, q.scale, u)};
}

// The keys may be in any order, and of two at the same time the later in the list wins. For keys
// at 0.3 and 0.7, t = 0.1 gives the 0.7 key in a loop and null otherwise. The pointer refers into
// sprites, so changing that list can invalidate it.
const AnimationClip::SpriteKey* AnimationClip::SpriteAt(const std::string& bone, float t) const {
    const SpriteKey* best = nullptr;
    const SpriteKey* last = nullptr;  // a loop shows the cycle's last sprite before its first key
    for (const SpriteKey& s : sprites) {
        if (s.bone != bone) continue;
        if (s.time <= t && (!best || s.time >= best->time)) best = &s;
        if (!last || s.time >= last->time) last = &s;
    }
    return best ? best : (loop ? last : nullptr);
}

void AnimationClip::Key::Describe(Fields& f) {
    f("time", time)("position", position)("angle", angle)("scale", scale);
}
void AnimationClip::Track::Describe(Fields& f) { f("bone", bone)("keys", keys); }
void AnimationClip::SpriteKey::Describe(Fields& f) { f("bone", bone)("time", time)("sprite", sprite); }

void AnimationClip::Describe(Fields& f) {
    f("length", length)("loop", loop)("smooth", smooth)("tracks", tracks)("sprites", sprites);
}

void AnimationClip::Loaded(const ProblemReport& problem) {
    // Written as a negation so that a NaN length is reported too.
    if (!(length > 0)) problem("length", "a clip needs a positive length");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        Track& track = tracks[i];
        // A track without keys counts as anglesOnly as well; Sample returns before using the flag
        // there, and other callers of AngleAt must make sure there are keys.
        track.anglesOnly = std::all_of(track.keys.begin(), track.keys.end(), [](const Key& k) {
            return Mathf::SameBits(k.position, Vec2{0, 0}) && Mathf::SameBits(k.scale, Vec2{1, 1});
        });
        // Tracks with different numbers of keys compare unequal, and the first track has no
        // predecessor to match.
        track.timesAsBefore =
            i > 0 && std::equal(track.keys.begin(), track.keys.end(), tracks[i - 1].keys.begin(),
                                tracks[i - 1].keys.end(),
                                [](const Key& a, const Key& b) { return Mathf::SameBits(a.time, b.time); });
        if (track.bone.empty())
            problem(fmt::format("tracks[{}].bone", i), "a track needs the name of its bone");
        for (std::size_t j = 1; j < track.keys.size(); ++j)
            if (track.keys[j].time < track.keys[j - 1].time)
                problem(fmt::format("tracks[{}].keys[{}].time", i, j), "keys must be in time order");
        for (std::size_t j = 0; j < track.keys.size(); ++j)
            if (track.keys[j].time < 0 || track.keys[j].time > length)
                problem(fmt::format("tracks[{}].keys[{}].time", i, j),
                        "a key's time lies between 0 and the length");
    }
}
