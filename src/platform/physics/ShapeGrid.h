#pragma once
// The shapes of one Box2D world as the queries look them up: every child of every fixture on a
// simulated body, each with a box that holds it. Shapes on static bodies sit in columns along x,
// laid out again only after the world's shapes changed (ShapesChanged); the few on moving bodies are
// read with their boxes as the last step left them. A cast then looks at the shapes near its path
// instead of walking the broad phase's tree down from its root, which in a long level visits most
// of its nodes for a short ray.
//
// Whoever changes the world's shapes (creates or destroys a fixture, moves or reshapes a static
// body, changes a body's type or switches it on or off) calls ShapesChanged first thing after, before
// any game code can run a query.
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>

#include <cstdint>
#include <vector>

class b2World;

class ShapeGrid {
public:
    void ShapesChanged() { stale_ = true; }

    // Calls fn(fixture, child, box) once for every shape whose box overlaps `area`: static shapes
    // column by column, then moving ones. `box` holds the shape, a little larger than its own. `area`
    // may shrink while this runs (a ray clipped by a hit): each box is tested against it as it is.
    template <typename Fn>
    void Query(const b2World& world, const b2AABB& area, Fn&& fn) {
        if (stale_) Rebuild(world);
        if (!statics_.empty() && area.upperBound.x >= left_ && area.lowerBound.x <= right_) {
            const int first = Column(area.lowerBound.x), last = Column(area.upperBound.x);
            for (int c = first; c <= last; ++c) {
                const std::uint32_t end = columnStart_[static_cast<std::size_t>(c) + 1];
                for (std::uint32_t i = columnStart_[static_cast<std::size_t>(c)]; i < end; ++i) {
                    const Entry& e = statics_[columnEntries_[i]];
                    // A shape spanning several columns is looked at in the first the query shares.
                    if (e.firstColumn != c && c != first) continue;
                    if (b2TestOverlap(e.box, area)) fn(e.fixture, e.child, e.box);
                }
            }
        }
        for (const Moving& m : moving_) {
            const b2AABB box = Widened(m.fixture->GetAABB(m.child));
            if (b2TestOverlap(box, area)) fn(m.fixture, m.child, box);
        }
    }

private:
    struct Entry {
        b2AABB box;
        b2Fixture* fixture;
        int child;
        int firstColumn;
    };
    struct Moving {
        b2Fixture* fixture;
        int child;
    };

    // Box2D's boxes hold their shapes (skins included) as of the last synchronisation; a margin
    // keeps a shape touching a query's edge inside, whatever the rounding.
    static b2AABB Widened(b2AABB box) {
        const b2Vec2 margin(kMargin, kMargin);
        box.lowerBound -= margin;
        box.upperBound += margin;
        return box;
    }
    int Column(float x) const {
        const float c = (x - left_) / columnWidth_;
        if (!(c > 0)) return 0;
        if (c >= static_cast<float>(columns_ - 1)) return columns_ - 1;
        return static_cast<int>(c);  // rounds down, as c is positive
    }
    void Rebuild(const b2World& world);

    static constexpr float kMargin = 0.01f;
    std::vector<Entry> statics_;
    std::vector<std::uint32_t> columnStart_;    // column c holds columnEntries_[start[c] .. start[c + 1])
    std::vector<std::uint32_t> columnEntries_;  // into statics_
    std::vector<std::uint32_t> fill_;           // Rebuild's next free place in each column
    std::vector<Moving> moving_;
    float left_ = 0, right_ = 0;  // of the static shapes' boxes
    float columnWidth_ = 1;
    int columns_ = 0;
    bool stale_ = true;
};
