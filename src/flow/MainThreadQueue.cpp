/*
 * Moves actions from posting threads to the draining thread through a vector read from a moving
 * index. TakeOldest moves one action out under the lock, and Drain runs it once the lock is
 * released.
 */
#include "flow/MainThreadQueue.h"

#include "platform/Log.h"

#include <exception>

void MainThreadQueue::Post(Action action) {
    if (!action) return;
    std::lock_guard lock(mutex_);
    // Full with room at the front: move the waiting ones there rather than grow.
    if (head_ > 0 && actions_.size() == actions_.capacity()) {
        // With 8 slots full and head_ at 5, the three waiting actions move to the front and five
        // slots come free.
        actions_.erase(actions_.begin(), actions_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    actions_.push_back(std::move(action));
    waiting_.store(true, std::memory_order_release);
}

bool MainThreadQueue::TakeOldest(Action& action) {
    std::lock_guard lock(mutex_);
    if (head_ == actions_.size()) {
        actions_.clear();
        head_ = 0;
        // Relaxed is enough: Post sets the flag under the same mutex, so this cannot wipe out a
        // later post's true.
        waiting_.store(false, std::memory_order_relaxed);
        return false;
    }
    action = std::move(actions_[head_++]);
    return true;
}

void MainThreadQueue::Drain() {
    if (!waiting_.load(std::memory_order_acquire)) return;
    Action action;
    while (TakeOldest(action)) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::Errorf("CowboyWinLosePanel: a queued action failed: {}", e.what());
            // waiting_ stays true here, so the next drain resumes; the failed action has already
            // left the queue and is not retried.
            return;
        } catch (...) {
            Log::Error("CowboyWinLosePanel: a queued action failed.");
            return;
        }
    }
}

std::size_t MainThreadQueue::Size() const {
    std::lock_guard lock(mutex_);
    return actions_.size() - head_;
}
