#include "flow/MainThreadQueue.h"

#include "platform/Log.h"

#include <exception>

void MainThreadQueue::Post(Action action) {
    if (!action) return;
    std::lock_guard lock(mutex_);
    actions_.push_back(std::move(action));
}

bool MainThreadQueue::TakeOldest(Action& action) {
    std::lock_guard lock(mutex_);
    if (actions_.empty()) return false;
    action = std::move(actions_.front());
    actions_.pop_front();
    return true;
}

void MainThreadQueue::Drain() {
    Action action;
    while (TakeOldest(action)) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::Errorf("CowboyWinLosePanel: a queued action failed: {}", e.what());
            return;
        } catch (...) {
            Log::Error("CowboyWinLosePanel: a queued action failed.");
            return;
        }
    }
}

std::size_t MainThreadQueue::Size() const {
    std::lock_guard lock(mutex_);
    return actions_.size();
}
