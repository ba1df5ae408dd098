#pragma once
// Finishes the frame's rope steps after every Update: the constraint passes of every rope that
// stepped, ropes with the same number of passes worked on together (short ones in twos, long ones
// all at once). A pass holds a rope's even links (points 2i and 2i + 1) at their rest distances,
// then its odd ones (2i + 1 and 2i + 2): links of one kind share no point, so they are worked on at
// once, in the lanes of vectors, eight points of a rope to a chunk and ropes' chunks side by side. A
// pass then waits on two square roots in a row (each with its division beside it), however long the
// ropes are. A rope steps in its Update (its anchors read then) and is handed here to finish.
#include "platform/Engine.h"
#include "platform/Float4.h"

#include <cstddef>
#include <vector>

class RopeBridge;

class RopeSweeps : public EngineModule {
public:
    explicit RopeSweeps(Engine&) {}
    void Add(RopeBridge& rope);
    // Finishes the rope's step now, alone, if it waits here (it is going away, or steps again).
    void Finish(RopeBridge& rope);
    void AfterUpdate() override;

    // Four points, x and y lane by lane.
    struct Lanes {
        Float4 x, y;
    };
    // Eight neighbouring points of a rope: lane j of `even` holds its point 2j (counted from the
    // chunk's first), of `odd` point 2j + 1. Lanes past the rope's end hold zeros.
    struct Chunk {
        Lanes even, odd;
    };
    // What a chunk's links hold to, lane by lane.
    struct Rules {
        Float4 restSquared, halfRest;
        // The share of a link's correction its even link's points take: the whole for the second
        // point of the rope's first link (its first point stays on its anchor), half each elsewhere;
        // and the share times the rest length.
        Float4 evenShare, evenShareRest;
        Mask4 evenLinks, oddLinks;  // lanes holding a link of the rope
        Mask4 evenFirstLinks;       // those whose first point moves
        // Those but the link to the rope's last point: each pass puts that point back on its anchor,
        // so it moves only in the last.
        Mask4 evenBeforeEnd, oddBeforeEnd;
    };

private:
    // Every pass of `count` ropes of one number of passes, each within its own chunks (`whole`: of
    // up to eight points, in one) or any.
    void Sweep(RopeBridge* const* ropes, std::size_t count, bool whole);

    std::vector<RopeBridge*> pending_;
    std::vector<Chunk> chunks_;  // the ropes' points during their passes
    std::vector<Rules> rules_;
};
