#pragma once
// A keyframed clip: per named bone, keys of a pose offset from the bone's rest pose (position added,
// angle added in degrees, scale multiplied), plus sprite swaps. Between keys the pose is blended
// linearly, or along a smooth curve through the keys when `smooth` is set. A looping clip wraps from
// its last key back to its first over the gap up to `length`; a clip that does not loop holds its
// first and last keys outside them.
#include "platform/DataAsset.h"
#include "platform/Math.h"

#include <string>
#include <vector>

// A bone's pose relative to its rest pose.
struct BonePose {
    Vec2 position{};   // added to the rest position (in the parent bone's turned frame)
    float angle = 0;   // degrees added to the rest angle
    Vec2 scale{1, 1};  // multiplies the rest scale

    static BonePose Blend(const BonePose& a, const BonePose& b, float t);
};

class AnimationClip : public DataAsset {
    SUNDOWN_ASSET(AnimationClip)

    struct Key {
        float time = 0;
        Vec2 position{};
        float angle = 0;
        Vec2 scale{1, 1};
        void Describe(Fields& f);
    };
    struct Track {
        std::string bone;       // the name of a scene object under the animator
        std::vector<Key> keys;  // in time order
        void Describe(Fields& f);
        // Built when loaded: every key holds the position 0 and the scale 1, so only the angle needs
        // working out between keys (most tracks turn a bone and nothing else).
        bool anglesOnly = false;
        // Built when loaded: the keys fall at the same times as the previous track's, so a time
        // falls between the same keys of both (a clip's tracks are mostly keyed together).
        bool timesAsBefore = false;
    };
    // Where a clip time falls on a track: between keys a and b, the fraction u of the way, with p
    // before a and q after b (for the curve), wrapped around a loop. `hold` shows key a alone (one
    // key, or outside the keys of a clip that does not loop); a = -1 for a track without keys.
    struct Span {
        int p = -1, a = -1, b = -1, q = -1;
        float u = 0;
        bool hold = true;
    };
    struct SpriteKey {
        std::string bone;
        float time = 0;
        std::string sprite;  // shown from `time` until the bone's next sprite key
        void Describe(Fields& f);
    };

    float length = 1;  // seconds of one cycle
    bool loop = true;
    bool smooth = false;
    std::vector<Track> tracks;
    std::vector<SpriteKey> sprites;

    // Seconds into the clip for a playing time `t` (wrapped when looping, clamped otherwise).
    float ClipTime(float t) const;
    BonePose Sample(const Track& track, float clipTime) const {
        return Sample(track, Locate(track, clipTime));
    }
    Span Locate(const Track& track, float clipTime) const;
    BonePose Sample(const Track& track, const Span& span) const;
    // The angle of a track of angles alone (anglesOnly) with keys, at a span whose fraction is a
    // number: Sample's angle, without the rest.
    float AngleAt(const Track& track, const Span& span) const {
        const Key* const k = track.keys.data();
        const auto angle = [&](int j) { return k[j].angle; };
        if (span.hold) return angle(span.a);
        return smooth ? Spline(angle(span.p), angle(span.a), angle(span.b), angle(span.q), span.u)
                      : Mathf::Lerp(angle(span.a), angle(span.b), span.u);
    }
    // Catmull-Rom through p1..p2 with neighbours p0 and p3.
    static float Spline(float p0, float p1, float p2, float p3, float t) {
        const float t2 = t * t, t3 = t2 * t;
        return 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                       (3 * p1 - p0 - 3 * p2 + p3) * t3);
    }
    // The sprite key of `bone` in force at clipTime, or null.
    const SpriteKey* SpriteAt(const std::string& bone, float clipTime) const;

    void Describe(Fields& f) override;
    void Loaded(const ProblemReport& problem) override;
};
