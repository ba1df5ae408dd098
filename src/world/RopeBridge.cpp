#include "world/RopeBridge.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "platform/render/LineRenderer.h"
#include "world/RopeSweeps.h"

#include <algorithm>
#include <array>
#include <utility>

SUNDOWN_REGISTER_COMPONENT(RopeBridge);

namespace {

// A point of two ropes of one shape at once: x and y of the first rope, then of the second.
using PointPair = Float4;

// Holds points a and b of each rope (pair of lanes) where `active` at their rest distance: b moves by
// `share` of the correction (a half, or all of it where a is a rope's first point), and a, where
// `aMoves`, by the other half.
[[gnu::always_inline]] inline void Link(PointPair& a, PointPair& b, Float4 rest, Mask4 active, Mask4 aMoves,
                                        Float4 share) {
    const PointPair ab = a - b;
    const Float4 squares = ab * ab;
    // x * x + y * y in both lanes of each rope (a sum is the same bits either way round).
    const Float4 d = Sqrt(squares + __builtin_shufflevector(squares, squares, 1, 0, 3, 2));
    // Stretched, the correction pulls b towards a; squeezed, it pushes them apart: both are
    // (a - b) / d scaled by (d - rest). Points closer than 1e-5 have no direction to be pushed in,
    // and at their rest distance nothing moves.
    const Mask4 move = active & ~((d <= 1e-5f) | (d == rest));
    const PointPair part = ab * ((d - rest) / d) * share;  // times 1 is the same bits
    // A rope left alone keeps its points' bits: x - 0 is x, and so is x + -0 (x + 0 would turn -0
    // into 0).
    const Float4 keep = {-0.0f, -0.0f, -0.0f, -0.0f};
    a = a - Select(move & aMoves, part, Float4{});
    b = b + Select(move, part, keep);
}

constexpr Mask4 kAll = {-1, -1, -1, -1}, kNone = {0, 0, 0, 0};
constexpr Float4 kHalf = {0.5f, 0.5f, 0.5f, 0.5f}, kWhole = {1, 1, 1, 1};

// Holds points i and i + 1 of both ropes at their rest distance.
template <bool kFirstLink>
[[gnu::always_inline]] inline void ApplyLink(PointPair* points, int i, Float4 rest) {
    if constexpr (kFirstLink)
        Link(points[i], points[i + 1], rest, kAll, kNone, kWhole);  // the first point stays on its anchor
    else Link(points[i], points[i + 1], rest, kAll, kAll, kHalf);
}

// A rope this short keeps its points in registers through all its passes.
constexpr int kMostKept = 8;

// Every pass of two ropes of one shape (a rope alone goes in both lanes). Pass k's link i needs link
// i - 1 of pass k and link i + 1 of pass k - 1, nothing else, so the passes overlap: round r takes
// the even links, link i at pass r - i / 2, then the odd ones, link i at pass r - (i - 1) / 2. Each
// link still starts from exactly the values it would find pass after pass, so the ropes come out bit
// for bit the same, but the processor is no longer left waiting on one square root and division
// after another. kPoints is the ropes' number of points, or 0 for any number, the points in `room`.
template <int kPoints>
void Sweep(RopeSegment* first, RopeSegment* second, int count, int passes, Float4 rest, PointPair end,
           PointPair* room) {
    PointPair kept[kPoints > 0 ? kPoints : 1];
    PointPair* p = kPoints > 0 ? kept : room;
    const int points = kPoints > 0 ? kPoints : count;
    const int links = points - 1;
    for (int i = 0; i < points; ++i)
        p[i] = PointPair{first[i].posNow.x, first[i].posNow.y, second[i].posNow.x, second[i].posNow.y};
    // Only the anchors' own passes set the ends: nothing but them moves the first point, and the
    // last is put back on its anchor just before each pass's last link.
    const int rounds = passes + (links - 1) / 2;
    if constexpr (kPoints > 0) {
        auto link = [&](int r, int i) __attribute__((always_inline)) {
            const int pass = r - i / 2;
            if (i >= links || pass < 0 || pass >= passes) return;
            if (i == links - 1) p[links] = end;
            if (i == 0) ApplyLink<true>(p, 0, rest);
            else ApplyLink<false>(p, i, rest);
        };
        // Every link written out, so each point stays in its own register.
        auto round = [&]<int... I>([[maybe_unused]] int r, std::integer_sequence<int, I...>)
            __attribute__((always_inline)) {
            (link(r, 2 * I), ...);
            (link(r, 2 * I + 1), ...);
        };
        for (int r = 0; r < rounds; ++r) round(r, std::make_integer_sequence<int, kPoints / 2>{});
    } else {
        for (int r = 0; r < rounds; ++r) {
            // The round's links whose passes are due: link 0 or the one at the last pass, up to the
            // last link or the one at the first pass.
            const int from = std::max(0, 2 * (r - passes + 1)), to = std::min(links - 1, 2 * r + 1);
            const bool last = to == links - 1;  // the last link is among them
            if (last && links % 2 == 1) p[links] = end;
            int i = from;
            if (i == 0) {
                ApplyLink<true>(p, 0, rest);
                i = 2;
            }
            for (; i <= to; i += 2) ApplyLink<false>(p, i, rest);
            if (last && links % 2 == 0) p[links] = end;
            for (i = from + 1; i <= to; i += 2) ApplyLink<false>(p, i, rest);
        }
    }
    for (int i = 0; i < points; ++i) first[i].posNow = {p[i][0], p[i][1]};
    if (second != first)
        for (int i = 0; i < points; ++i) second[i].posNow = {p[i][2], p[i][3]};
}

// A rope alone and too long to keep in registers: folded in two, point fold + j in the other lanes
// beside point j, so the links of both halves are worked on at once (each at its own pass, as in
// Sweep) and the rope takes about half the vector steps. `fold` is even, so both halves' links due in
// a round have the same parity; the link across the fold, from point fold - 1 to point fold, is worked
// on alone.
void SweepFolded(RopeSegment* segments, int points, int passes, float rest, Vec2 end, PointPair* p) {
    const int links = points - 1;
    const int fold = ((points + 1) / 2 + 1) / 2 * 2;  // the points before the fold: at least half, even
    const int second = points - fold;                 // and in the other lanes
    for (int j = 0; j < fold; ++j) {
        const Vec2 b = j < second ? segments[j + fold].posNow : Vec2{};
        p[j] = PointPair{segments[j].posNow.x, segments[j].posNow.y, b.x, b.y};
    }
    const Float4 rests = Float4{} + rest;
    const PointPair ends = {0, 0, end.x, end.y};
    const Mask4 firstLanes = {-1, -1, 0, 0};
    const auto due = [&](int pass) { return pass >= 0 && pass < passes; };
    // Lanes of the first half where `a` holds, of the second where `b` does.
    const auto lanes = [](bool a, bool b) { return Mask4{-int{a}, -int{a}, -int{b}, -int{b}}; };
    const int rounds = passes + (links - 1) / 2;
    for (int r = 0; r < rounds; ++r) {
        const int behind = r - fold / 2;  // the second half's links are fold / 2 rounds behind
        // The last link, the second half's link links - 1 - fold, puts the last point on its anchor.
        const int lastAt = links - 1 - fold;
        for (int parity = 0; parity < 2; ++parity) {
            if (lastAt % 2 == parity && due(behind - lastAt / 2))
                p[links - fold] = Select(firstLanes, p[links - fold], ends);
            for (int i = parity; i < fold - 1; i += 2) {
                const Mask4 active = lanes(due(r - i / 2), i <= lastAt && due(behind - i / 2));
                if (i == 0) {
                    // The rope's first link: its first point stays on its anchor.
                    Link(p[0], p[1], rests, active, ~firstLanes, Float4{1, 1, 0.5f, 0.5f});
                } else {
                    Link(p[i], p[i + 1], rests, active, kAll, kHalf);
                }
            }
            if (parity == (fold - 1) % 2 && due(r - (fold - 1) / 2)) {
                // Across the fold: point fold is in the other lanes of point 0.
                PointPair b = __builtin_shufflevector(p[0], p[0], 2, 3, 0, 1);
                Link(p[fold - 1], b, rests, firstLanes, kAll, kHalf);
                p[0] = Select(firstLanes, p[0], __builtin_shufflevector(b, b, 2, 3, 0, 1));
            }
        }
    }
    for (int j = 0; j < fold; ++j) segments[j].posNow = {p[j][0], p[j][1]};
    for (int j = 0; j < second; ++j) segments[j + fold].posNow = {p[j][2], p[j][3]};
}

using SweepFunction = void (*)(RopeSegment*, RopeSegment*, int, int, Float4, PointPair, PointPair*);

// The sweep for ropes of each number of points up to kMostKept, then the one for any number.
template <int... N>
constexpr auto SweepTable(std::integer_sequence<int, N...>) {
    return std::array<SweepFunction, sizeof...(N) + 1>{&Sweep<N>..., &Sweep<0>};
}
constexpr auto kSweeps = SweepTable(std::make_integer_sequence<int, kMostKept + 1>{});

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

void RopeBridge::ApplyConstraints(RopeBridge& rope, RopeBridge* other, std::vector<Float4>& room) {
    RopeBridge& beside = other ? *other : rope;  // a rope alone works in both lanes
    rope.ropeSegments.front().posNow = rope.start_;
    beside.ropeSegments.front().posNow = beside.start_;
    const int points = static_cast<int>(rope.ropeSegments.size());
    if (points == 1) {
        rope.ropeSegments.front().posNow = rope.end_;
        beside.ropeSegments.front().posNow = beside.end_;
        return;
    }
    if (points > kMostKept && room.size() < rope.ropeSegments.size()) room.resize(rope.ropeSegments.size());
    if (!other && points > kMostKept) {
        SweepFolded(rope.ropeSegments.data(), points, rope.constraintPasses, rope.ropeSegLen, rope.end_,
                    room.data());
        return;
    }
    const Float4 rest = {rope.ropeSegLen, rope.ropeSegLen, beside.ropeSegLen, beside.ropeSegLen};
    const PointPair end = {rope.end_.x, rope.end_.y, beside.end_.x, beside.end_.y};
    kSweeps[static_cast<std::size_t>(std::min(points, kMostKept + 1))](
        rope.ropeSegments.data(), beside.ropeSegments.data(), points, rope.constraintPasses, rest, end,
        room.data());
}

void RopeBridge::DrawRope() {
    lineRenderer->startWidth = lineWidth;
    lineRenderer->endWidth = endWidth;
    for (std::size_t i = 0; i < ropeSegments.size(); ++i)
        lineRenderer->SetPosition(static_cast<int>(i), Vec3{ropeSegments[i].posNow, 0});
}
