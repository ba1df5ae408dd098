/*
 * Flattens the world's body list into one list of static shapes and one of moving shapes, then
 * sorts the static ones into columns by x. Query runs this when stale_ is set, before it reads
 * either list. Static boxes are copied here, while a moving entry keeps just its fixture and child
 * so that its box can be read afresh at each query.
 */
#include "platform/physics/ShapeGrid.h"

#include <box2d/b2_body.h>
#include <box2d/b2_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMinColumnWidth = 2;  // about a short cast's reach: most look at one or two columns
constexpr int kMaxColumns = 512;

}  // namespace

void ShapeGrid::Rebuild(const b2World& world) {
    stale_ = false;
    statics_.clear();
    moving_.clear();
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        if (!b->IsEnabled()) continue;  // its fixtures have no place in the broad phase
        const bool fixed = b->GetType() == b2_staticBody;
        for (const b2Fixture* cf = b->GetFixtureList(); cf; cf = cf->GetNext()) {
            auto* f = const_cast<b2Fixture*>(cf);
            const int children = f->GetShape()->GetChildCount();
            for (int i = 0; i < children; ++i) {
                if (fixed) {
                    statics_.push_back({Widened(f->GetAABB(i)), f, i, 0});
                } else {
                    moving_.push_back({f, i});
                }
            }
        }
    }
    columnStart_.clear();
    columnEntries_.clear();
    columns_ = 0;
    if (statics_.empty()) return;
    left_ = statics_.front().box.lowerBound.x;
    right_ = statics_.front().box.upperBound.x;
    for (const Entry& e : statics_) {
        left_ = std::min(left_, e.box.lowerBound.x);
        right_ = std::max(right_, e.box.upperBound.x);
    }
    // A span of 100 gives 50 columns of width 2; a span of 2048 gives 512 of width 4, so long
    // levels widen the columns instead of adding more.
    columnWidth_ = std::max(kMinColumnWidth, (right_ - left_) / kMaxColumns);
    columns_ = std::clamp(static_cast<int>(std::ceil((right_ - left_) / columnWidth_)), 1, kMaxColumns);
    // Counted, then filled: column by column, each in the order the world lists its shapes.
    columnStart_.assign(static_cast<std::size_t>(columns_) + 1, 0);
    for (Entry& e : statics_) {
        e.firstColumn = Column(e.box.lowerBound.x);
        for (int c = e.firstColumn, last = Column(e.box.upperBound.x); c <= last; ++c)
            ++columnStart_[static_cast<std::size_t>(c) + 1];
    }
    // Counts sit one slot up, so the running sum turns them into start offsets: 0, 2, 0, 3 becomes
    // 0, 2, 2, 5.
    for (std::size_t c = 1; c < columnStart_.size(); ++c) columnStart_[c] += columnStart_[c - 1];
    columnEntries_.resize(columnStart_.back());
    std::vector<std::uint32_t>& next = fill_;
    // A separate cursor for each column, as filling advances it and Query still needs the starts.
    next.assign(columnStart_.begin(), columnStart_.end() - 1);
    for (std::uint32_t i = 0; i < statics_.size(); ++i) {
        const Entry& e = statics_[i];
        for (int c = e.firstColumn, last = Column(e.box.upperBound.x); c <= last; ++c)
            columnEntries_[next[static_cast<std::size_t>(c)]++] = i;
    }
}
