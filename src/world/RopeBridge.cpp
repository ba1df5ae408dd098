#include "world/RopeBridge.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "platform/render/LineRenderer.h"
#include "world/RopeSweeps.h"

#include <algorithm>

SUNDOWN_REGISTER_COMPONENT(RopeBridge);

namespace {

// Holds points i and i + 1 of a rope at their rest distance.
inline void ApplyLink(RopeSegment* points, int i, float rest) {
    Vec2& a = points[i].posNow;
    Vec2& b = points[i + 1].posNow;
    const Vec2 ab = a - b;
    const float d = ab.Length();
    // Stretched, the correction pulls i + 1 towards i; squeezed, it pushes them apart: both are
    // (a - b) / d scaled by (d - rest). Points closer than 1e-5 have no direction to be pushed in.
    if (d <= 1e-5f || d == rest) return;
    const Vec2 change = ab * ((d - rest) / d);
    if (i != 0) {
        a -= change * 0.5f;
        b += change * 0.5f;
    } else {
        b += change;  // the first point stays on its anchor
    }
}

}  // namespace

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
    if (waiting_) sweeps_->Finish(*this);
}

void RopeBridge::Update() {
    if (!ready_) return;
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
    const bool still = moved < kRestMove * kRestMove && start_ == restStart_ && end_ == restEnd_;
    restFrames_ = still ? restFrames_ + 1 : 0;
    restStart_ = start_;
    restEnd_ = end_;
    DrawRope();
}

// The passes as a diagonal sweep rather than one after another. Link i of a pass needs link i - 1 of
// its own pass and link i + 1 of the pass before, nothing else, so link i of pass k and link i - 2 of
// pass k + 1 (which touch different points) are worked on together: each link still starts from
// exactly the values it would find pass after pass, so the rope comes out bit for bit the same, but
// the processor is no longer left waiting on one square root and division after another. Ropes of
// one shape take the same steps, so theirs are worked on side by side as well.
void RopeBridge::ApplyConstraints(std::span<RopeBridge* const> ropes) {
    constexpr std::size_t kMost = 8;
    if (ropes.size() > kMost) {
        ApplyConstraints(ropes.first(kMost));
        ApplyConstraints(ropes.subspan(kMost));
        return;
    }
    RopeSegment* points[kMost];
    float rest[kMost];
    for (std::size_t r = 0; r < ropes.size(); ++r) {
        RopeBridge& rope = *ropes[r];
        points[r] = rope.ropeSegments.data();
        rest[r] = rope.ropeSegLen;
        // Only the anchors' own passes set the ends: nothing but them moves the first point, and the
        // last is put back on its anchor just before each pass's last link.
        rope.ropeSegments.front().posNow = rope.start_;
        if (rope.ropeSegments.size() == 1) rope.ropeSegments.back().posNow = rope.end_;
    }
    const int links = static_cast<int>(ropes[0]->ropeSegments.size()) - 1;
    const int passes = ropes[0]->constraintPasses;
    for (int step = 0; links > 0 && step < links + 2 * (passes - 1); ++step) {
        const int last = step - (links - 1);  // twice the pass whose last link is at this step
        if (last >= 0 && last % 2 == 0 && last / 2 < passes)
            for (std::size_t r = 0; r < ropes.size(); ++r) points[r][links].posNow = ropes[r]->end_;
        for (int pass = last > 0 ? (last + 1) / 2 : 0; pass <= std::min(passes - 1, step / 2); ++pass)
            for (std::size_t r = 0; r < ropes.size(); ++r) ApplyLink(points[r], step - 2 * pass, rest[r]);
    }
}

void RopeBridge::DrawRope() {
    lineRenderer->startWidth = lineWidth;
    lineRenderer->endWidth = endWidth;
    for (std::size_t i = 0; i < ropeSegments.size(); ++i)
        lineRenderer->SetPosition(static_cast<int>(i), Vec3{ropeSegments[i].posNow, 0});
}
