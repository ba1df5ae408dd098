#pragma once
// The rider's drawn pose through a run: the tree of objects under the rider that carry sprites (and
// the objects between them and the rider), and at regular moments of the run the local position,
// rotation, scale and active flag of each. A ghost rider is that tree drawn again from the track,
// so it shows exactly what the player saw and needs no physics, input or content of its own.
//
// Stored inside a saved best run (a section of its InputRecording), small: after the first sample
// a node writes only what changed, and below the rider's root positions and scales are kept to
// 1/1024 of a unit and rotations to 1/100 of a degree.
#include "platform/Math.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class Transform;

class GhostTrack {
public:
    static constexpr float kInterval = 0.04f;  // scaled seconds between samples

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

    // Starts a track of the tree under `root`; the transforms must outlive the recording.
    void Begin(const Transform& root);
    // Appends the tree's pose at run time `time` (not before the last sample's).
    void Capture(float time);
    bool recording() const { return !sources_.empty(); }

    // The pose of every node at run time `time`, between the samples around it; the first sample
    // before the track, the last after it.
    void Sample(float time, std::vector<Pose>& out) const;

    std::string Encode() const;
    static bool Decode(std::string_view bytes, GhostTrack& out, std::string& error);

private:
    std::vector<Node> nodes_;
    std::vector<float> times_;
    std::vector<Pose> poses_;  // samples() rows of nodes_.size()
    std::vector<const Transform*> sources_;
    mutable std::size_t cursor_ = 0;  // runs play forwards: the last sample found
};
