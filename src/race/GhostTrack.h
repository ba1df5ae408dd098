#pragma once
// The rider's drawn pose through a run: the tree of objects under the rider that carry sprites (and
// the objects between them and the rider), and at regular moments of the run the local position,
// rotation, scale and active flag of each. A ghost rider is that tree drawn again from the track,
// so it shows exactly what the player saw and needs no physics, input or content of its own.
//
// Stored inside a saved best run (a section of its InputRecording), small: after the first sample
// a node writes only what changed, and below the rider's root positions and scales are kept to
// 1/1024 of a unit and rotations to 1/100 of a degree. In memory the samples are kept in that same
// stored form, in room taken once when the recording begins (kMaxBytes at most): a run that fills
// it drops every other sample and goes on sampling half as often, so a recording never grows in
// the middle of a ride and a long one still covers the whole run.
#include "platform/Math.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Transform;

class GhostTrack {
public:
    static constexpr float kInterval = 0.04f;           // scaled seconds between samples, at first
    static constexpr std::size_t kMaxBytes = 4u << 20;  // the recorded poses' room

    struct Node {
        std::string name;
        int parent = -1;  // index of an earlier node; -1 for the rider's root
        float z = 0;      // local depth, which orders sprites of equal sorting; it stays put
        bool hasSprite = false;
        std::string sprite;
        int sortingLayer = 0, sortingOrder = 0;
        bool flipX = false, flipY = false;
        Color color = Color::White();
    };
    struct Pose {
        Vec2 position;  // the root: world; the rest: local to their parent
        float rotation = 0;
        Vec2 scale{1, 1};
        bool active = true;
    };

    const std::vector<Node>& nodes() const { return nodes_; }
    std::size_t samples() const { return times_.size(); }
    float duration() const { return times_.empty() ? 0.0f : times_.back(); }
    // Scaled seconds between samples now: kInterval, doubled each time the recording filled its room.
    float interval() const { return interval_; }

    // Starts a track of the tree under `root`; the transforms must outlive the recording.
    void Begin(const Transform& root);
    // Appends the tree's pose at run time `time` (not before the last sample's); allocates nothing.
    void Capture(float time);
    bool recording() const { return !sources_.empty(); }

    // The pose of every node at run time `time`, between the samples around it; the first sample
    // before the track, the last after it.
    void Sample(float time, std::vector<Pose>& out) const;

    std::string Encode() const;
    static bool Decode(std::string_view bytes, GhostTrack& out, std::string& error);

private:
    // A pose as the file holds it, so comparing two tells whether to write.
    struct Stored {
        std::int32_t x = 0, y = 0;  // the root keeps float bits here
        std::int16_t rot = 0, sx = 0, sy = 0;
        bool active = true;
        bool operator==(const Stored&) const = default;
    };
    // Each node's pose as last captured and its stored form: from one sample to the next most nodes
    // keep their position and scale (a sprite fixed on its bone), many their rotation too, and the
    // same value stores the same way.
    struct Last {
        Pose pose;
        Stored stored;
        bool known = false;
    };
    // Makes `last` hold `p` and its stored form, each part worked out again only where it differs.
    static void Store(const Pose& p, bool root, Last& last);
    static Pose Load(const Stored& s, bool root);
    void Thin();

    std::vector<Node> nodes_;
    std::vector<float> times_;
    std::vector<Stored> poses_;  // samples() rows of nodes_.size()
    std::size_t room_ = 0;       // samples that fit in the poses' room
    float interval_ = kInterval;
    std::vector<const Transform*> sources_;
    std::vector<Last> last_;          // one a source
    mutable std::size_t cursor_ = 0;  // runs play forwards: the last sample found
    // The poses of the samples at and after the cursor, read out of the stored form: a sample lasts
    // a few frames.
    mutable std::vector<Pose> rows_;
    mutable std::size_t rowsAt_ = kNoRows;
    static constexpr std::size_t kNoRows = ~std::size_t{0};
};
