#include "platform/ads/AdDelivery.h"

#include "platform/ads/AdService.h"

#include <algorithm>

namespace {
bool Later(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.order > b.order; }
}  // namespace

AdDelivery::AdDelivery(Mode mode) : mode_(mode) {
    MainThread::Touch();  // answers may be posted until our thread stops
    if (mode_ == Mode::OwnThread) thread_ = std::thread([this] { Run(); });
}

AdDelivery::~AdDelivery() {
    {
        std::lock_guard lock(gate_->mutex);
        gate_->open = false;
    }
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
}

std::function<void()> AdDelivery::Guarded(std::shared_ptr<Gate> gate, Token token,
                                          std::function<void()> answer) {
    return [gate = std::move(gate), token = std::move(token), answer = std::move(answer)] {
        std::lock_guard lock(gate->mutex);
        if (gate->open && (!token || token->alive)) answer();
    };
}

void AdDelivery::Revoke(const Token& token) {
    if (!token) return;
    std::lock_guard lock(gate_->mutex);
    token->alive = false;
}

std::function<void()> AdDelivery::Revoker(Token token) const {
    return [gate = std::weak_ptr<Gate>(gate_), token = std::move(token)] {
        if (auto g = gate.lock()) {
            std::lock_guard lock(g->mutex);
            token->alive = false;
        }
    };
}

void AdDelivery::After(MainThread::Clock::duration delay, Token token, std::function<void()> answer) {
    auto run = Guarded(gate_, std::move(token), std::move(answer));
    if (mode_ == Mode::MainThreadOnly) {
        MainThread::PostAfter(delay, std::move(run));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        timers_.push_back({MainThread::Clock::now() + delay, order_++, std::move(run)});
        std::push_heap(timers_.begin(), timers_.end(),
                       [](const Timed& a, const Timed& b) { return Later(a, b); });
    }
    wake_.notify_all();
}

void AdDelivery::Run() {
    auto later = [](const Timed& a, const Timed& b) { return Later(a, b); };
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (timers_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto due = timers_.front().due;
        if (MainThread::Clock::now() < due) {
            wake_.wait_until(lock, due);
            continue;
        }
        std::pop_heap(timers_.begin(), timers_.end(), later);
        std::function<void()> run = std::move(timers_.back().run);
        timers_.pop_back();
        lock.unlock();
        // Read as each answer goes out, so the option holds for answers already on their way.
        if (AdService::RaiseAdEventsOnMainThread()) MainThread::Post(std::move(run));
        else run();
        lock.lock();
    }
}
