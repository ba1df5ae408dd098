#pragma once
// The result panel's hand-over from the ad service's threads: a first-in first-out queue of actions
// under a re-entrant lock. Any thread may post; the panel drains it on the main thread once a frame.
// Actions run with the lock held, oldest first, so an action that posts another (the lock is
// re-entrant) sees it run in the same pass. An action that throws ends the pass: the error is
// logged, the lock is released, and the actions behind it run at the next drain.
#include <deque>
#include <functional>
#include <mutex>

class MainThreadQueue {
public:
    using Action = std::function<void()>;

    void Post(Action action);  // ignores an empty action
    void Drain();
    std::size_t Size() const;

private:
    mutable std::recursive_mutex mutex_;
    std::deque<Action> actions_;
};
