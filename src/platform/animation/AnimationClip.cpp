#include "platform/animation/AnimationClip.h"

#include "platform/TypeRegistry.h"

#include <fmt/format.h>

#include <algorithm>

SUNDOWN_REGISTER_ASSET(AnimationClip);

namespace {

BonePose PoseOf(const AnimationClip::Key& k) { return {k.position, k.angle, k.scale}; }

// Catmull-Rom through p1..p2 with neighbours p0 and p3.
float Spline(float p0, float p1, float p2, float p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f *
           (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (3 * p1 - p0 - 3 * p2 + p3) * t3);
}
Vec2 Spline(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
    return {Spline(p0.x, p1.x, p2.x, p3.x, t), Spline(p0.y, p1.y, p2.y, p3.y, t)};
}

}  // namespace

BonePose BonePose::Blend(const BonePose& a, const BonePose& b, float t) {
    return {Mathf::Lerp(a.position, b.position, t), Mathf::Lerp(a.angle, b.angle, t),
            Mathf::Lerp(a.scale, b.scale, t)};
}

float AnimationClip::ClipTime(float t) const {
    if (length <= 0) return 0;
    if (!loop) return Mathf::Clamp(t, 0.0f, length);
    const float w = std::fmod(t, length);
    return w < 0 ? w + length : w;
}

BonePose AnimationClip::Sample(const Track& track, float t) const {
    const std::vector<Key>& k = track.keys;
    const int n = static_cast<int>(k.size());
    if (n == 0) return {};
    if (n == 1) return PoseOf(k[0]);
    // The segment [i, i+1] holding t; with looping, the last key runs on to the first one a cycle later.
    int i = -1;
    float t0 = 0, t1 = 0;
    if (t < k[0].time || t >= k[n - 1].time) {
        if (!loop) return PoseOf(t < k[0].time ? k[0] : k[n - 1]);
        i = n - 1;
        t0 = k[n - 1].time;
        t1 = k[0].time + length;
        if (t < k[0].time) t += length;
    } else {
        while (i + 1 < n - 1 && k[i + 2].time <= t) ++i;
        ++i;
        t0 = k[i].time;
        t1 = k[i + 1].time;
    }
    const float u = t1 > t0 ? Mathf::Clamp01((t - t0) / (t1 - t0)) : 0.0f;
    // j lies within one key of the segment, so a loop wraps it by one cycle at most.
    auto at = [&](int j) -> const Key& {
        if (loop) return k[static_cast<std::size_t>(j < 0 ? j + n : (j >= n ? j - n : j))];
        return k[static_cast<std::size_t>(Mathf::Clamp(j, 0, n - 1))];
    };
    const Key &a = at(i), &b = at(i + 1);
    // Keys that all hold position 0 and scale 1 blend to exactly those, on a line or a curve alike
    // (every difference is 0, and the curve's 2 * 1 halved is 1).
    if (track.anglesOnly && u == u) {
        BonePose pose;
        pose.angle = smooth ? Spline(at(i - 1).angle, a.angle, b.angle, at(i + 2).angle, u)
                            : Mathf::Lerp(a.angle, b.angle, u);
        return pose;
    }
    if (!smooth) return BonePose::Blend(PoseOf(a), PoseOf(b), u);
    const Key &p = at(i - 1), &q = at(i + 2);
    return {Spline(p.position, a.position, b.position, q.position, u),
            Spline(p.angle, a.angle, b.angle, q.angle, u), Spline(p.scale, a.scale, b.scale, q.scale, u)};
}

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
    if (!(length > 0)) problem("length", "a clip needs a positive length");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        Track& track = tracks[i];
        track.anglesOnly = std::all_of(track.keys.begin(), track.keys.end(), [](const Key& k) {
            return Mathf::SameBits(k.position, Vec2{0, 0}) && Mathf::SameBits(k.scale, Vec2{1, 1});
        });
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
