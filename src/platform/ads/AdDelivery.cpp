#include "platform/ads/AdDelivery.h"

#include "platform/BlockPool.h"
#include "platform/PlatformDrivers.h"
#include "platform/ads/AdService.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace {
bool Later(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.order > b.order; }
}  // namespace

// Never freed: a delivery takes one and gives it back, and the next delivery takes it again.
struct AdDelivery::Gate {
    std::recursive_mutex mutex;    // held while an answer runs
    AdDelivery* owner = nullptr;   // under mutex; null while no delivery holds the gate
    std::uint32_t generation = 0;  // under mutex; changes each time a delivery takes the gate
    Gate* nextFree = nullptr;      // under the free list's lock
};

namespace {
std::mutex& FreeGatesMutex() {
    static auto* mutex = new std::mutex;  // never destroyed, as the gates are not
    return *mutex;
}
}  // namespace

AdDelivery::Gate*& AdDelivery::FreeGates() {
    static Gate* first = nullptr;
    return first;
}

AdDelivery::Gate* AdDelivery::TakeGate() {
    std::lock_guard lock(FreeGatesMutex());
    Gate* gate = FreeGates();
    if (gate) FreeGates() = gate->nextFree;
    else gate = new Gate;
    return gate;
}

void AdDelivery::ReturnGate(Gate* gate) {
    std::lock_guard lock(FreeGatesMutex());
    gate->nextFree = FreeGates();
    FreeGates() = gate;
}

AdDelivery::Mode AdDelivery::DefaultMode() {
    return PlatformDrivers::HasThreads() ? Mode::OwnThread : Mode::MainThreadOnly;
}

AdDelivery::Token AdDelivery::NewToken() { return MakePooled<Liveness>(); }

AdDelivery::AdDelivery(Mode mode, Clock clock) : mode_(mode), clock_(clock), gate_(TakeGate()) {
    MainThread::Touch();  // answers may be posted until our thread stops
    {
        std::lock_guard lock(gate_->mutex);
        gate_->owner = this;
        generation_ = ++gate_->generation;
    }
    if (mode_ == Mode::OwnThread) thread_ = std::thread([this] { Run(); });
}

AdDelivery::~AdDelivery() {
    {
        std::lock_guard lock(gate_->mutex);
        gate_->owner = nullptr;
    }
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    ReturnGate(gate_);
}

void AdDelivery::Revoke(const Token& token) {
    if (!token) return;
    std::lock_guard lock(gate_->mutex);
    token->alive = false;
}

InlineFunction<void()> AdDelivery::Revoker(Token token) const {
    // The gate outlives us; once another delivery holds it, clearing the flag under its lock is
    // still harmless, and nothing of ours is left to run.
    return [gate = gate_, token = std::move(token)] {
        std::lock_guard lock(gate->mutex);
        token->alive = false;
    };
}

double AdDelivery::NowLocked() const {
    if (clock_ == Clock::Fed) return fedNow_;
    return std::chrono::duration<double>(MainThread::Clock::now() - start_).count();
}

bool AdDelivery::FrontDueLocked() const { return !timers_.empty() && timers_.front().due <= NowLocked(); }

void AdDelivery::Push(Timed timed) {
    timers_.push_back(std::move(timed));
    std::push_heap(timers_.begin(), timers_.end(),
                   [](const Timed& a, const Timed& b) { return Later(a, b); });
}

AdDelivery::Timed AdDelivery::PopLocked() {
    std::pop_heap(timers_.begin(), timers_.end(), [](const Timed& a, const Timed& b) { return Later(a, b); });
    Timed timed = std::move(timers_.back());
    timers_.pop_back();
    return timed;
}

std::uint32_t AdDelivery::ParkLocked(Timed timed) {
    const std::uint32_t slot = handedOver_.Allocate();
    handedOver_[slot] = std::move(timed);
    return slot;
}

void AdDelivery::PostParked(std::uint32_t slot, std::optional<MainThread::Clock::duration> delay) const {
    // Small enough for std::function to keep in place: where the answer waits, not the answer.
    auto run = [gate = gate_, generation = generation_, slot] { RunHandedOver(gate, generation, slot); };
    if (delay) MainThread::PostAfter(*delay, run);
    else MainThread::Post(run);
}

void AdDelivery::RunHandedOver(Gate* gate, std::uint32_t generation, std::uint32_t slot) {
    std::lock_guard lock(gate->mutex);
    // A delivery that has gone took what it had parked with it.
    if (!gate->owner || gate->generation != generation) return;
    AdDelivery& delivery = *gate->owner;
    Timed timed;
    {
        std::lock_guard parked(delivery.mutex_);
        timed = std::move(delivery.handedOver_[slot]);
        delivery.handedOver_.Free(slot);
    }
    if (!timed.token || timed.token->alive) timed.answer();
}

void AdDelivery::Deliver(Timed timed) {
    // Read as each answer goes out, so the option holds for answers already on their way.
    if (AdService::RaiseAdEventsOnMainThread()) {
        std::uint32_t slot;
        {
            std::lock_guard lock(mutex_);
            slot = ParkLocked(std::move(timed));
        }
        PostParked(slot);
        return;
    }
    std::lock_guard lock(gate_->mutex);
    if (gate_->owner && (!timed.token || timed.token->alive)) timed.answer();
}

void AdDelivery::After(double delaySeconds, Token token, Answer answer) {
    const double delay = std::max(0.0, delaySeconds);
    if (mode_ == Mode::MainThreadOnly && clock_ == Clock::Wall) {
        std::uint32_t slot;
        {
            std::lock_guard lock(mutex_);
            slot = ParkLocked({0, 0, std::move(token), std::move(answer)});
        }
        PostParked(slot, std::chrono::duration_cast<MainThread::Clock::duration>(
                             std::chrono::duration<double>(delay)));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        Push({NowLocked() + delay, order_++, std::move(token), std::move(answer)});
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
        while (FrontDueLocked()) PostParked(ParkLocked(PopLocked()));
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
            Timed timed = PopLocked();
            lock.unlock();
            Deliver(std::move(timed));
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
