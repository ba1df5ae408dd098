#pragma once
// A rope between two anchors, drawn as a line through a chain of points: position-based (Verlet)
// integration under a constant downward pull, then many distance-constraint passes, every frame
// update (`constraintPasses` of them), so it sags and swings when its anchors move. Purely
// decorative: no bodies, no colliders.
// Each frame takes one step of the fixed physics length, whatever the frame delta. A rope that has
// come to rest (no point moving kRestMove in kRestFrames frames running) sleeps until an anchor
// moves: the posts of a bridge hold still, and their ropes then cost nothing.
// A pass holds the rope's even links (points 2i and 2i + 1) at their rest length, then its odd ones.
// The frame update moves the points and reads the anchors; the passes and the drawing follow after
// every Update (RopeSweeps), beside the other ropes of the same number of passes.
#include "platform/Component.h"
#include "world/RopeSegment.h"

#include <vector>

class LineRenderer;
class RopeSweeps;

class RopeBridge : public Component {
    SUNDOWN_COMPONENT(RopeBridge)
public:
    static constexpr float kRestMove = 1e-4f;  // world units a frame
    static constexpr int kRestFrames = 30;

    LineRenderer* lineRenderer = nullptr;
    Transform* StartPoint = nullptr;
    Transform* EndPoint = nullptr;
    float ropeSegLen = 0.25f;  // rest distance between neighbouring points
    int segmentLength = 35;    // the number of points
    float lineWidth = 0.1f;
    float endWidth = 0;
    // Each pass carries a correction along the chain, so a short rope settles in fewer: six points
    // hang within a fraction of a pixel of their 50-pass shape with 15.
    int constraintPasses = 50;

    const std::vector<RopeSegment>& segments() const { return ropeSegments; }
    bool asleep() const { return restFrames_ >= kRestFrames; }

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void Describe(Fields& f) override;

private:
    friend class RopeSweeps;
    void Move();     // the points' own motion, and the anchors read for the passes
    void EndStep();  // counts the frames at rest and draws the line
    void DrawRope();

    std::vector<RopeSegment> ropeSegments;
    std::vector<Vec3> line_;  // the points as the line draws them
    bool ready_ = false;
    int restFrames_ = 0;            // frames running in which no point moved kRestMove
    Vec2 restStart_{}, restEnd_{};  // the anchors as the last step found them
    Vec2 start_{}, end_{};          // the anchors as this step found them
    RopeSweeps* sweeps_ = nullptr;  // where its steps finish
    bool waiting_ = false;          // its step is left to finish there
};
