#pragma once
// One point of a rope: where it is and where it was one step earlier (their difference is its
// velocity per step). A new segment starts at rest.
#include "platform/Fields.h"
#include "platform/Math.h"

struct RopeSegment {
    Vec2 posNow;
    Vec2 posOld;

    RopeSegment() = default;
    explicit RopeSegment(Vec2 pos) : posNow(pos), posOld(pos) {}

    void Describe(Fields& f) { f("posNow", posNow)("posOld", posOld); }
};
