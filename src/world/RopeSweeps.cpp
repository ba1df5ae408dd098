#include "world/RopeSweeps.h"

#include "world/RopeBridge.h"

#include <algorithm>
#include <utility>

void RopeSweeps::Add(RopeBridge& rope) { pending_.push_back(&rope); }

void RopeSweeps::Finish(RopeBridge& rope) {
    const auto it = std::find(pending_.begin(), pending_.end(), &rope);
    if (it == pending_.end()) return;
    pending_.erase(it);
    RopeBridge* alone = &rope;
    RopeBridge::ApplyConstraints({&alone, 1});
    rope.EndStep();
}

void RopeSweeps::AfterUpdate() {
    // Gathers the ropes shaped like the first left at the front, a few at a time (enough to fill the
    // processor's wait on one), and sweeps them together.
    constexpr std::size_t kTogether = 4;
    for (std::size_t first = 0; first < pending_.size();) {
        std::size_t end = first + 1;
        for (std::size_t i = end; i < pending_.size() && end - first < kTogether; ++i)
            if (pending_[i]->SameShape(*pending_[first])) std::swap(pending_[end++], pending_[i]);
        RopeBridge::ApplyConstraints({pending_.data() + first, end - first});
        first = end;
    }
    for (RopeBridge* rope : pending_) rope->EndStep();
    pending_.clear();
}
