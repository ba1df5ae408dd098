#pragma once
// Multicast events. Listeners run in subscription order. Subscribing returns a token that
// unsubscribes when it dies, so a component that keeps its tokens as members is unsubscribed when it
// is destroyed. Listeners may subscribe or unsubscribe (themselves or others) while the event is
// being raised: a listener removed during a raise is not called after its removal, one added during a
// raise is first called by the next raise.
//
// Listeners, their records and the event's own state come from the block pool, so subscribing
// and unsubscribing in a running game (an ad's events, one load after another) does not hit the
// heap for listeners of up to InlineFunction's room.
#include "platform/BlockPool.h"
#include "platform/InlineFunction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<void> state, void (*unsubscribe)(void*, std::uint64_t), std::uint64_t id)
        : state_(std::move(state)), unsubscribe_(unsubscribe), id_(id) {}
    Subscription(Subscription&& o) noexcept { *this = std::move(o); }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            state_ = std::move(o.state_);
            unsubscribe_ = o.unsubscribe_;
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (id_ == 0) return;
        if (auto s = state_.lock()) unsubscribe_(s.get(), id_);
        state_.reset();
        id_ = 0;
    }
    bool Active() const { return id_ != 0 && !state_.expired(); }

private:
    std::weak_ptr<void> state_;
    void (*unsubscribe_)(void*, std::uint64_t) = nullptr;
    std::uint64_t id_ = 0;
};

template <typename... Args>
class Event {
public:
    using Listener = InlineFunction<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;  // a copy would share the listeners
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Subscribe(Listener fn) {
        State& s = *state_;
        std::uint64_t id = s.nextId++;
        s.slots.push_back(std::unique_ptr<Slot>(new Slot{id, std::move(fn), true}));
        ++s.live;
        return Subscription(std::weak_ptr<void>(state_), &Event::Unsubscribe, id);
    }

    template <typename T>
    [[nodiscard]] Subscription Subscribe(T* target, void (T::*method)(Args...)) {
        return Subscribe([target, method](Args... args) { (target->*method)(args...); });
    }

    void Raise(Args... args) const {
        std::shared_ptr<State> keep = state_;  // a listener may destroy the owner of this event
        State& s = *keep;
        if (s.live == 0) return;
        ++s.raising;
        const std::size_t n = s.slots.size();  // listeners added during the raise wait for the next
        for (std::size_t i = 0; i < n; ++i) {
            Slot& slot = *s.slots[i];
            if (slot.alive) slot.fn(args...);
        }
        if (--s.raising == 0 && s.dead) Compact(s);
    }

    std::size_t ListenerCount() const { return state_->live; }
    bool HasListeners() const { return state_->live != 0; }
    // Drops every listener (their tokens become inert).
    void Clear() {
        State& s = *state_;
        for (auto& slot : s.slots) slot->alive = false;
        s.live = 0;
        s.dead = true;
        if (s.raising == 0) Compact(s);
    }

private:
    struct Slot {
        SUNDOWN_POOLED_NEW
        std::uint64_t id;
        Listener fn;
        bool alive;
    };
    struct State {
        std::vector<std::unique_ptr<Slot>, PoolAllocator<std::unique_ptr<Slot>>> slots;
        std::uint64_t nextId = 1;
        std::size_t live = 0;
        int raising = 0;
        bool dead = false;
    };

    static void Compact(State& s) {
        std::erase_if(s.slots, [](const std::unique_ptr<Slot>& slot) { return !slot->alive; });
        s.dead = false;
    }

    static void Unsubscribe(void* raw, std::uint64_t id) {
        State& s = *static_cast<State*>(raw);
        for (auto& slot : s.slots) {
            if (slot->id == id && slot->alive) {
                slot->alive = false;
                --s.live;
                s.dead = true;
                break;
            }
        }
        if (s.raising == 0 && s.dead) Compact(s);
    }

    std::shared_ptr<State> state_ = MakePooled<State>();
};
