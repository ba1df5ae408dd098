/*
 * Each frame's step is split in two: Update moves the points and queues the rope, then RopeSweeps
 * pins the ends, runs the constraint passes and calls EndStep, which judges rest and draws.
 * `waiting_` marks the time between the halves, when the points are moved but not yet constrained.
 * Start must succeed before any of this runs.
 */
#include "world/RopeBridge.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "platform/render/LineRenderer.h"
#include "world/RopeSweeps.h"

#include <algorithm>

SUNDOWN_REGISTER_COMPONENT(RopeBridge);

void RopeBridge::Describe(Fields& f) {
    f("lineRenderer", lineRenderer)("StartPoint", StartPoint)("EndPoint", EndPoint);
    f("ropeSegments", ropeSegments, FieldUse::State);
    f("ropeSegLen", ropeSegLen)("segmentLength", segmentLength)("lineWidth", lineWidth)("endWidth", endWidth);
    f("constraintPasses", constraintPasses);
}

void RopeBridge::Start() {
    if (!lineRenderer) Log::Error("Please assign Line Renderer", &gameObject());
    if (!StartPoint || !EndPoint) Log::Error("Please assign Start Point and End Point", &gameObject());
    if (segmentLength < 1) Log::Error("RopeBridge: segmentLength must be at least 1.", &gameObject());
    if (constraintPasses < 1) Log::Error("RopeBridge: constraintPasses must be at least 1.", &gameObject());
    // Leaves `ready_` false, so Update does nothing for a rope that is not fully set up.
    if (!lineRenderer || !StartPoint || !EndPoint || segmentLength < 1 || constraintPasses < 1) return;
    // The rope starts hanging straight down from its first anchor.
    Vec2 p = StartPoint->position().xy();
    ropeSegments.clear();
    ropeSegments.reserve(static_cast<std::size_t>(segmentLength));
    for (int i = 0; i < segmentLength; ++i) {
        ropeSegments.emplace_back(p);
        p.y -= ropeSegLen;
    }
    lineRenderer->SetPositionCount(segmentLength);
    ready_ = true;
}

void RopeBridge::OnEnable() { sweeps_ = &gameObject().scene().engine().Module<RopeSweeps>(); }

void RopeBridge::OnDisable() {
    // Takes the rope off the pending list, which holds a plain pointer to it, and completes the
    // step already begun.
    if (waiting_) sweeps_->Finish(*this);
}

void RopeBridge::Update() {
    if (!ready_) return;
    // Without this, Move would run on unconstrained points and the rope would be queued twice.
    if (waiting_) sweeps_->Finish(*this);  // stepped twice in one frame
    if (asleep() && StartPoint->position().xy() == restStart_ && EndPoint->position().xy() == restEnd_)
        return;  // at rest, and the line stands where it was drawn
    Move();
    waiting_ = true;
    sweeps_->Add(*this);
}

void RopeBridge::Move() {
    const Vec2 pull = Vec2{0, -1} * Time::fixedDeltaTime();
    for (std::size_t i = 1; i < ropeSegments.size(); ++i) {
        RopeSegment& s = ropeSegments[i];
        const Vec2 v = s.posNow - s.posOld;
        s.posOld = s.posNow;
        s.posNow += v + pull;
    }
    // The anchors hold still while the passes run: read them once.
    start_ = StartPoint->position().xy();
    end_ = EndPoint->position().xy();
}

void RopeBridge::EndStep() {
    waiting_ = false;
    float moved = 0;  // squared
    for (const RopeSegment& s : ropeSegments) moved = std::max(moved, (s.posNow - s.posOld).SqrLength());
    // Squared lengths are compared, 1e-4 becoming 1e-8, which saves the square roots. One restless
    // step sets the count back to 0.
    const bool still = moved < kRestMove * kRestMove && start_ == restStart_ && end_ == restEnd_;
    restFrames_ = still ? restFrames_ + 1 : 0;
    restStart_ = start_;
    restEnd_ = end_;
    DrawRope();
}

void RopeBridge::DrawRope() {
    // Set at each draw, so a width changed while the rope sleeps shows only after it wakes.
    lineRenderer->startWidth = lineWidth;
    lineRenderer->endWidth = endWidth;
    line_.resize(ropeSegments.size());  // allocates only when the rope is built
    for (std::size_t i = 0; i < ropeSegments.size(); ++i) line_[i] = Vec3{ropeSegments[i].posNow, 0};
    lineRenderer->SetPositions(line_);
}
