#include "platform/MainThread.h"

#include <algorithm>
#include <thread>

namespace {
// Static initialisation runs on the thread that starts the process.
const std::thread::id g_mainThread = std::this_thread::get_id();
}  // namespace

MainThread::Queue& MainThread::Q() {
    static Queue q;
    return q;
}

void MainThread::Touch() { Q(); }

bool MainThread::IsCurrent() { return std::this_thread::get_id() == g_mainThread; }

void MainThread::Post(Action action) {
    if (!action) return;
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    q.now.push_back(std::move(action));
    q.waiting.store(true, std::memory_order_release);
}

void MainThread::PostAfter(Clock::duration delay, Action action) {
    if (!action) return;
    Queue& q = Q();
    const Clock::time_point due = Clock::now() + delay;
    std::lock_guard lock(q.mutex);
    // Kept in due order; equal times keep their posting order.
    auto at = std::upper_bound(q.later.begin(), q.later.end(), due,
                               [](Clock::time_point t, const Delayed& d) { return t < d.due; });
    q.later.insert(at, Delayed{due, std::move(action)});
    q.waiting.store(true, std::memory_order_release);
}

std::size_t MainThread::Drain() {
    Queue& q = Q();
    if (q.draining || !q.waiting.load(std::memory_order_acquire)) return 0;
    {
        std::lock_guard lock(q.mutex);
        if (q.now.empty() && q.later.empty()) {
            q.waiting.store(false, std::memory_order_relaxed);
            return 0;
        }
        std::swap(q.now, q.running);  // `running` is empty here and keeps its capacity
        if (!q.later.empty()) {
            const Clock::time_point now = Clock::now();
            auto end = q.later.begin();
            while (end != q.later.end() && end->due <= now) ++end;
            for (auto it = q.later.begin(); it != end; ++it) q.running.push_back(std::move(it->action));
            q.later.erase(q.later.begin(), end);
        }
        q.waiting.store(!q.later.empty(), std::memory_order_relaxed);  // `now` was swapped out empty
    }
    q.draining = true;
    const std::size_t n = q.running.size();
    // Index loop: `running` belongs to the drain alone, actions post into `now`.
    for (std::size_t i = 0; i < n; ++i) {
        Action action = std::move(q.running[i]);
        action();
    }
    q.running.clear();
    q.draining = false;
    return n;
}

std::size_t MainThread::Pending() {
    Queue& q = Q();
    std::lock_guard lock(q.mutex);
    return q.now.size() + q.later.size();
}
