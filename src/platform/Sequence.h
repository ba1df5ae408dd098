#pragma once
// Timed sequences: C++20 coroutines owned by a component and driven by the frame loop.
//
//   Sequence Blink() {
//       while (true) { Flash(); co_await WaitSeconds(0.1f); }
//   }
//   SequenceHandle h = StartSequence(Blink());   // runs at once up to its first wait
//
// Waits: WaitSeconds (scaled time), WaitRealtime (unscaled), NextFrame(), WaitUntil(predicate),
// WaitFor(x) for anything with `bool IsDone() const` (a web request), and `co_await OtherSequence()`,
// which runs the inner sequence at once and resumes the outer when it ends. Every wait resumes at the
// earliest on the next frame, after Update; a 0 s wait resumes on the next frame.
//
// A sequence never outlives its component: destroying the component, deactivating its object or
// stopping the handle destroys the coroutine frame (locals are destructed, nothing leaks). A
// sequence that stops itself (directly or by deactivating its own object) ends at its next wait.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

class Component;
class Scheduler;

class Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    // Awaiting a sequence runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return !handle_; }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() noexcept;

    Handle Release() { return std::exchange(handle_, {}); }

private:
    void Reset();
    Handle handle_{};
};

class SequenceHandle {
public:
    SequenceHandle() = default;
    SequenceHandle(std::uint32_t slot, std::uint32_t generation) : slot_(slot), generation_(generation) {}
    bool IsRunning() const;
    void Stop();  // safe on an empty or finished handle
    explicit operator bool() const { return IsRunning(); }
    std::uint32_t Slot() const { return slot_; }
    std::uint32_t Generation() const { return generation_; }

private:
    std::uint32_t slot_ = 0;  // 0 is never a live slot
    std::uint32_t generation_ = 0;
};

// Common part of every awaiter: marks the sequence suspended and resumed, so that a stop requested
// while it runs takes effect at its next wait.
struct SequenceAwaiterBase {
    static bool BeginWait(Sequence::Handle h);  // false: the sequence was stopped and is now gone
    static void EndWait(Sequence::Handle h);
};

struct WaitSeconds {
    float seconds;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept;
};

struct WaitRealtime {
    float seconds;
    explicit WaitRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept;
};

struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept;
};

template <typename T>
concept Pollable = requires(const T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
};

// Waits for an outside operation (a web request) that reports completion through IsDone().
template <Pollable T>
WaitUntil WaitFor(const T& operation) {
    return WaitUntil([&operation] { return static_cast<bool>(operation.IsDone()); });
}

struct Sequence::promise_type {
    Scheduler* scheduler = nullptr;
    std::uint32_t slot = 0;  // record in the scheduler, 0 until started

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
    ~promise_type();

    // Frames come from a pool so that starting sequences in a running level does not hit the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
};
