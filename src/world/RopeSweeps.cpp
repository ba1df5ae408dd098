#include "world/RopeSweeps.h"

#include "world/RopeBridge.h"

#include <algorithm>
#include <utility>

namespace {

using Lanes = RopeSweeps::Lanes;
using Chunk = RopeSweeps::Chunk;
using Rules = RopeSweeps::Rules;

// `v` where `m` is set, +0 elsewhere.
[[gnu::always_inline]] inline Float4 Masked(Mask4 m, Float4 v) { return (Float4)(m & (Mask4)v); }

// How a link's second point moves: minus `along`, then minus `out` (a point takes away +0 twice
// where it does not move, which leaves its bits as they are, -0 included).
struct Moves {
    Lanes along, out;
};

// Holds the links between lanes of `a` and `b` at their rest length: a moves in place in the lanes
// `aLinks`, and b is to move as the result says in the lanes `bLinks`. Points closer than 1e-5
// (squared, 1e-10) have no direction to be pushed in, and at their rest length (squared,
// `restSquared`) nothing moves; both are told from the squared distance, so that which lanes move is
// known before the square root is. Otherwise each goes `share` of the way to the other, then back
// out along (a - b) scaled by share * rest / d (worked out as `shareRest` / d^2 times d, so that the
// division runs beside the square root, not after it).
[[gnu::always_inline]] inline Moves Hold(Lanes& a, const Lanes& b, Float4 restSquared, Float4 share,
                                         Float4 shareRest, Mask4 aLinks, Mask4 bLinks) {
    const Float4 abx = a.x - b.x, aby = a.y - b.y;
    const Float4 squared = abx * abx + aby * aby;
    const Float4 d = Sqrt(squared);
    const Float4 scalex = abx * (shareRest / squared), scaley = aby * (shareRest / squared);
    const Mask4 still = (squared <= 1e-10f) | (squared == restSquared);
    const Mask4 aMove = aLinks & ~still, bMove = bLinks & ~still;
    // a - (a - b) * share + out, as a minus the one and minus the other's negation: the same bits.
    a.x = a.x - Masked(aMove, abx * share) - Masked(aMove, -scalex * d);
    a.y = a.y - Masked(aMove, aby * share) - Masked(aMove, -scaley * d);
    return {{Masked(bMove, -abx * share), Masked(bMove, -aby * share)},
            {Masked(bMove, scalex * d), Masked(bMove, scaley * d)}};
}

// Calls f(i) for every chunk index; for a count known here, written out, so the compiler keeps the
// chunks in registers.
template <int kChunks, typename F>
[[gnu::always_inline]] inline void EachChunk(int chunks, F&& f) {
    if constexpr (kChunks > 0) {
        [&]<int... I>(std::integer_sequence<int, I...>) __attribute__((always_inline)) { (f(I), ...); }
        (std::make_integer_sequence<int, kChunks>{});
    } else {
        for (int i = 0; i < chunks; ++i) f(i);
    }
}

constexpr Float4 kHalf = {0.5f, 0.5f, 0.5f, 0.5f};

// Every pass over the chunks. kChunks is their number, each a rope of its own, kept in registers;
// or 0 for any number of chunks, in place, a rope's points running on from one chunk into the next.
template <int kChunks>
void Passes(Chunk* chunks, const Rules* rules, int any, int passes) {
    const int count = kChunks > 0 ? kChunks : any;
    Chunk kept[kChunks > 0 ? kChunks : 1];
    Chunk* p = chunks;
    if constexpr (kChunks > 0) {
        EachChunk<kChunks>(
            count, [&](int i) __attribute__((always_inline)) { kept[i] = chunks[i]; });
        p = kept;
    }
    for (int pass = 0; pass < passes; ++pass) {
        const bool last = pass == passes - 1;
        EachChunk<kChunks>(
            count, [&](int i) __attribute__((always_inline)) {
                const Rules& r = rules[i];
                Chunk& c = p[i];
                const Moves b = Hold(c.even, c.odd, r.restSquared, r.evenShare, r.evenShareRest,
                                     r.evenFirstLinks, last ? r.evenLinks : r.evenBeforeEnd);
                c.odd = {c.odd.x - b.along.x - b.out.x, c.odd.y - b.along.y - b.out.y};
            });
        // The odd links: point 2j + 1 with point 2j + 2, the next even lane; for the last lane the next
        // chunk's first (none in a chunk of a whole rope).
        Moves behind{};  // the last odd link of the chunk before moves this chunk's first even point
        EachChunk<kChunks>(
            count, [&](int i) __attribute__((always_inline)) {
                const Rules& r = rules[i];
                Chunk& c = p[i];
                if constexpr (kChunks > 0) {
                    // Nothing beyond the chunk: its lanes shift in zeros, and out.
                    const auto down = [](Float4 v) {
                        return __builtin_shufflevector(v, Float4{}, 1, 2, 3, 4);
                    };
                    const auto up = [](Float4 v) { return __builtin_shufflevector(Float4{}, v, 3, 4, 5, 6); };
                    const Moves b = Hold(c.odd, {down(c.even.x), down(c.even.y)}, r.restSquared, kHalf,
                                         r.halfRest, r.oddLinks, last ? r.oddLinks : r.oddBeforeEnd);
                    c.even = {c.even.x - up(b.along.x) - up(b.out.x), c.even.y - up(b.along.y) - up(b.out.y)};
                } else {
                    const Lanes next = i + 1 < count ? p[i + 1].even : Lanes{};
                    const Moves b = Hold(
                        c.odd, {ShiftLanes<false>(c.even.x, next.x), ShiftLanes<false>(c.even.y, next.y)},
                        r.restSquared, kHalf, r.halfRest, r.oddLinks, last ? r.oddLinks : r.oddBeforeEnd);
                    c.even = {c.even.x - ShiftLanes<true>(behind.along.x, b.along.x) -
                                  ShiftLanes<true>(behind.out.x, b.out.x),
                              c.even.y - ShiftLanes<true>(behind.along.y, b.along.y) -
                                  ShiftLanes<true>(behind.out.y, b.out.y)};
                    behind = b;
                }
            });
    }
    if constexpr (kChunks > 0)
        EachChunk<kChunks>(
            count, [&](int i) __attribute__((always_inline)) { chunks[i] = kept[i]; });
}

// Ropes of up to kShort points, up to kMostKept of them at once, are kept in registers.
constexpr int kShort = 8, kMostKept = 2;
using PassesFunction = void (*)(Chunk*, const Rules*, int, int);
constexpr PassesFunction kPasses[] = {&Passes<0>, &Passes<1>, &Passes<2>};
static_assert(sizeof(kPasses) / sizeof(kPasses[0]) == kMostKept + 1);

int ChunksOf(const RopeBridge& rope) { return (static_cast<int>(rope.segments().size()) + 7) / 8; }
bool Short(const RopeBridge* rope) { return rope->segments().size() <= static_cast<std::size_t>(kShort); }

}  // namespace

void RopeSweeps::Add(RopeBridge& rope) { pending_.push_back(&rope); }

void RopeSweeps::Finish(RopeBridge& rope) {
    const auto it = std::find(pending_.begin(), pending_.end(), &rope);
    if (it == pending_.end()) return;
    pending_.erase(it);
    RopeBridge* alone = &rope;
    Sweep(&alone, 1, Short(alone));
    rope.EndStep();
}

void RopeSweeps::AfterUpdate() {
    // The ropes of one number of passes together, short ones before long ones, each kind in the order
    // they stepped: an insertion sort (a handful of ropes, and no buffer to allocate).
    const auto before = [](const RopeBridge* a, const RopeBridge* b) {
        if (a->constraintPasses != b->constraintPasses) return a->constraintPasses < b->constraintPasses;
        return Short(a) && !Short(b);
    };
    for (std::size_t i = 1; i < pending_.size(); ++i)
        for (std::size_t j = i; j > 0 && before(pending_[j], pending_[j - 1]); --j)
            std::swap(pending_[j], pending_[j - 1]);
    // Then short ones in twos, long ones all at once.
    for (std::size_t first = 0; first < pending_.size();) {
        std::size_t end = first + 1;
        while (end < pending_.size() &&
               pending_[end]->constraintPasses == pending_[first]->constraintPasses &&
               Short(pending_[end]) == Short(pending_[first]))
            ++end;
        if (!Short(pending_[first])) Sweep(&pending_[first], end - first, false);
        else
            for (std::size_t batch = first; batch < end; batch += kMostKept)
                Sweep(&pending_[batch], std::min(end - batch, std::size_t{kMostKept}), true);
        first = end;
    }
    for (RopeBridge* rope : pending_) rope->EndStep();
    pending_.clear();
}

void RopeSweeps::Sweep(RopeBridge* const* ropes, std::size_t count, bool whole) {
    int chunks = 0;
    for (std::size_t k = 0; k < count; ++k) chunks += ChunksOf(*ropes[k]);
    if (chunks_.size() < static_cast<std::size_t>(chunks)) {
        chunks_.resize(static_cast<std::size_t>(chunks));
        rules_.resize(static_cast<std::size_t>(chunks));
    }
    // Each rope's points and rules into its chunks, its ends on their anchors.
    Chunk* chunk = chunks_.data();
    Rules* rules = rules_.data();
    for (std::size_t k = 0; k < count; ++k) {
        RopeBridge& rope = *ropes[k];
        std::vector<RopeSegment>& points = rope.ropeSegments;
        points.front().posNow = rope.start_;
        points.back().posNow = rope.end_;  // a rope of one point: on its last anchor
        const int n = static_cast<int>(points.size()), links = n - 1;
        const float rest = rope.ropeSegLen;
        for (int c = 0; c < ChunksOf(rope); ++c, ++chunk, ++rules) {
            Vec2 p[8] = {};
            for (int i = 0, first = 8 * c; i < std::min(8, n - first); ++i)
                p[i] = points[static_cast<std::size_t>(first + i)].posNow;
            chunk->even = {Float4{p[0].x, p[2].x, p[4].x, p[6].x}, Float4{p[0].y, p[2].y, p[4].y, p[6].y}};
            chunk->odd = {Float4{p[1].x, p[3].x, p[5].x, p[7].x}, Float4{p[1].y, p[3].y, p[5].y, p[7].y}};
            Rules& r = *rules;
            const Mask4 even = Mask4{0, 2, 4, 6} + 8 * c, odd = even + 1;
            r.evenLinks = even < links;
            r.oddLinks = odd < links;
            r.evenBeforeEnd = r.evenLinks & (even != links - 1);
            r.oddBeforeEnd = r.oddLinks & (odd != links - 1);
            r.evenFirstLinks = c == 0 ? r.evenLinks & Mask4{0, -1, -1, -1} : r.evenLinks;
            r.restSquared = Float4{} + rest * rest;
            r.halfRest = Float4{} + 0.5f * rest;
            r.evenShare = c == 0 ? Float4{1, 0.5f, 0.5f, 0.5f} : kHalf;
            r.evenShareRest = r.evenShare * rest;  // times 1 or a half: exact
        }
    }
    kPasses[whole ? chunks : 0](chunks_.data(), rules_.data(), chunks, ropes[0]->constraintPasses);
    chunk = chunks_.data();
    for (std::size_t k = 0; k < count; ++k) {
        std::vector<RopeSegment>& points = ropes[k]->ropeSegments;
        const int n = static_cast<int>(points.size());
        for (int c = 0; c < ChunksOf(*ropes[k]); ++c, ++chunk) {
            Vec2 p[8];
            for (int j = 0; j < 4; ++j) {
                p[2 * j] = {chunk->even.x[j], chunk->even.y[j]};
                p[2 * j + 1] = {chunk->odd.x[j], chunk->odd.y[j]};
            }
            for (int i = 0, first = 8 * c; i < std::min(8, n - first); ++i)
                points[static_cast<std::size_t>(first + i)].posNow = p[i];
        }
    }
}
