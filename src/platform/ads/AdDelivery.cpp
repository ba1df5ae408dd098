#include "platform/ads/AdDelivery.h"

#include "platform/PlatformDrivers.h"
#include "platform/ads/AdService.h"

#include <algorithm>
#include <chrono>

namespace {
bool Later(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.order > b.order; }
}  // namespace

AdDelivery::Mode AdDelivery::DefaultMode() {
    return PlatformDrivers::HasThreads() ? Mode::OwnThread : Mode::MainThreadOnly;
}

AdDelivery::AdDelivery(Mode mode, Clock clock) : mode_(mode), clock_(clock) {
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

double AdDelivery::NowLocked() const {
    if (clock_ == Clock::Fed) return fedNow_;
    return std::chrono::duration<double>(MainThread::Clock::now() - start_).count();
}

bool AdDelivery::FrontDueLocked() const { return !timers_.empty() && timers_.front().due <= NowLocked(); }

void AdDelivery::Push(double due, std::function<void()> run) {
    timers_.push_back({due, order_++, std::move(run)});
    std::push_heap(timers_.begin(), timers_.end(),
                   [](const Timed& a, const Timed& b) { return Later(a, b); });
}

std::function<void()> AdDelivery::PopLocked() {
    std::pop_heap(timers_.begin(), timers_.end(), [](const Timed& a, const Timed& b) { return Later(a, b); });
    std::function<void()> run = std::move(timers_.back().run);
    timers_.pop_back();
    return run;
}

void AdDelivery::Deliver(std::function<void()> run) {
    // Read as each answer goes out, so the option holds for answers already on their way.
    if (AdService::RaiseAdEventsOnMainThread()) MainThread::Post(std::move(run));
    else run();
}

void AdDelivery::After(double delaySeconds, Token token, std::function<void()> answer) {
    auto run = Guarded(gate_, std::move(token), std::move(answer));
    const double delay = std::max(0.0, delaySeconds);
    if (mode_ == Mode::MainThreadOnly && clock_ == Clock::Wall) {
        MainThread::PostAfter(
            std::chrono::duration_cast<MainThread::Clock::duration>(std::chrono::duration<double>(delay)),
            std::move(run));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        Push(NowLocked() + delay, std::move(run));
    }
    // A fed clock's answers wait for the next feed.
    if (clock_ == Clock::Wall) wake_.notify_all();
}

void AdDelivery::AdvanceTo(double seconds) {
    if (clock_ != Clock::Fed) return;
    std::unique_lock lock(mutex_);
    fedNow_ = std::max(fedNow_, seconds);
    if (mode_ == Mode::MainThreadOnly) {
        // Handed over in due order; they run at this frame's drain.
        while (FrontDueLocked()) {
            std::function<void()> run = PopLocked();
            MainThread::Post(std::move(run));
        }
        return;
    }
    if (!FrontDueLocked()) return;
    const std::uint64_t feed = ++feeds_;
    wake_.notify_all();
    caughtUp_.wait(lock, [&] { return feedsDone_ >= feed || stop_; });
}

void AdDelivery::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (FrontDueLocked()) {
            std::function<void()> run = PopLocked();
            lock.unlock();
            Deliver(std::move(run));
            lock.lock();
            continue;
        }
        if (feedsDone_ != feeds_) {
            feedsDone_ = feeds_;  // everything due by the last feed has gone out
            caughtUp_.notify_all();
        }
        if (clock_ == Clock::Wall && !timers_.empty()) {
            const auto due = start_ + std::chrono::duration_cast<MainThread::Clock::duration>(
                                          std::chrono::duration<double>(timers_.front().due));
            wake_.wait_until(lock, due);
        } else {
            wake_.wait(lock);
        }
    }
}
