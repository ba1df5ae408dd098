#pragma once
// The result panel's hand-over from the ad service's threads: a first-in first-out queue of actions.
// Any thread may post; the panel drains it on the main thread once a frame. Actions run oldest
// first, and an action that posts another sees it run in the same pass. An action that throws ends
// the pass: the error is logged and the actions behind it run at the next drain.
//
// The lock guards the queue only and is never held while an action runs: actions call into the ad
// service, whose thread may at that moment be posting here while holding its own lock, so running
// them under ours would let the two threads wait for each other for ever.
//
// Actions keep their captures in place (a loaded ad with its error fits) and the queue reuses its
// room, so a steady game hands ad answers over without the heap.
#include "platform/InlineFunction.h"

#include <atomic>
#include <mutex>
#include <vector>

class MainThreadQueue {
public:
    using Action = InlineFunction<void(), 96>;

    void Post(Action action);  // ignores an empty action
    void Drain();
    std::size_t Size() const;

private:
    bool TakeOldest(Action& action);

    mutable std::mutex mutex_;
    std::vector<Action> actions_;  // oldest at `head_`; those before it have run
    std::size_t head_ = 0;
    // Set under the lock while actions wait, so a drain with nothing posted does not take the lock.
    std::atomic<bool> waiting_{false};
};
