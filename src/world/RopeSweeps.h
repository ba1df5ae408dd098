#pragma once
// Finishes the frame's rope steps after every Update, ropes of one shape (points and passes) worked
// on side by side. A rope's constraint passes are one chain of square roots and divisions, each
// waiting on the last; two ropes' chains, taken together, keep the processor busy with both at
// once. Each rope still does exactly its own arithmetic, so its points come out bit for bit as
// alone. A rope steps in its Update (its anchors read then) and is handed here to finish.
#include "platform/Engine.h"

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
};
