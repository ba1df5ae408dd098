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
    BonePose Sample(const Track& track, float clipTime) const;
    // The sprite key of `bone` in force at clipTime, or null.
    const SpriteKey* SpriteAt(const std::string& bone, float clipTime) const;

    void Describe(Fields& f) override;
    void Loaded(const ProblemReport& problem) override;
};
