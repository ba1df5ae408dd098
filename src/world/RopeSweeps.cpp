#include "world/RopeSweeps.h"

#include "world/RopeBridge.h"

#include <algorithm>
#include <utility>

void RopeSweeps::Add(RopeBridge& rope) { pending_.push_back(&rope); }

void RopeSweeps::Finish(RopeBridge& rope) {
    const auto it = std::find(pending_.begin(), pending_.end(), &rope);
    if (it == pending_.end()) return;
    pending_.erase(it);
    RopeBridge::ApplyConstraints(rope, nullptr, room_);
    rope.EndStep();
}

void RopeSweeps::AfterUpdate() {
    // Sweeps the first rope left with the next of its shape, if there is one.
    for (std::size_t first = 0; first < pending_.size();) {
        std::size_t end = first + 1;
        for (std::size_t i = end; i < pending_.size() && end == first + 1; ++i)
            if (pending_[i]->SameShape(*pending_[first])) std::swap(pending_[end++], pending_[i]);
        RopeBridge::ApplyConstraints(*pending_[first], end - first == 2 ? pending_[first + 1] : nullptr,
                                     room_);
        first = end;
    }
    for (RopeBridge* rope : pending_) rope->EndStep();
    pending_.clear();
}
