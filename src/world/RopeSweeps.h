#pragma once
// Finishes the frame's rope steps after every Update, two ropes of one shape (points and passes)
// worked on side by side. A rope's constraint passes are one chain of square roots and divisions,
// each waiting on the last; two ropes' chains go in the lanes of one vector, so the pair costs about
// what one rope does. Each rope still does exactly its own arithmetic, so its points come out bit for
// bit as alone. A rope steps in its Update (its anchors read then) and is handed here to finish.
#include "platform/Engine.h"
#include "platform/Float4.h"

#include <vector>

class RopeBridge;

class RopeSweeps : public EngineModule {
public:
    explicit RopeSweeps(Engine&) {}
    void Add(RopeBridge& rope);
    // Finishes the rope's step now, alone, if it waits here (it is going away, or steps again).
    void Finish(RopeBridge& rope);
    void AfterUpdate() override;

private:
    std::vector<RopeBridge*> pending_;
    std::vector<Float4> room_;  // a long rope's points during its passes
};
