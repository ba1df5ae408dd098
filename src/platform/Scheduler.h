#pragma once
// Drives the timed sequences of one engine: keeps a record per running coroutine frame, the queues
// of what each one waits for, and resumes them once per frame. Time waits sit in min-heaps, so a
// sequence that waits long costs nothing per frame.
#include "platform/Sequence.h"
#include "platform/SlotPool.h"

#include <cstdint>
#include <functional>
#include <vector>

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    static Scheduler* Current();  // the running engine's

    SequenceHandle Start(Component* owner, Sequence sequence);
    bool IsRunning(SequenceHandle h) const;
    void Stop(SequenceHandle h);
    void StopAll(Component* owner);
    std::size_t LiveCount() const { return records_.LiveCount() - 1; }  // less the reserved slot 0

    // Clock the waits are measured on; the engine sets it at the start of each frame.
    void SetClock(double scaledNow, double realNow, std::int64_t frame) {
        scaledNow_ = scaledNow;
        realNow_ = realNow;
        frame_ = frame;
    }
    // Resumes every sequence whose wait is over (once per frame, after Update).
    void Tick();

    // Used by the awaiters and the promise.
    bool BeginWait(std::uint32_t slot);
    void EndWait(std::uint32_t slot);
    void WaitScaled(std::uint32_t slot, float seconds);
    void WaitReal(std::uint32_t slot, float seconds);
    void WaitFrame(std::uint32_t slot);
    void WaitPredicate(std::uint32_t slot, std::function<bool()> predicate);
    std::coroutine_handle<> AttachChild(std::uint32_t parentSlot, Sequence::Handle child);
    std::coroutine_handle<> Finish(std::uint32_t slot);
    void Release(std::uint32_t slot);

private:
    struct Record {
        Sequence::Handle handle{};
        Component* owner = nullptr;
        std::uint32_t parent = 0;  // the sequence awaiting this one
        std::uint32_t child = 0;   // the sequence this one awaits
        std::int64_t waitFrame = 0;
        bool suspended = false;
        bool cancelled = false;
        std::function<bool()> predicate;
    };
    struct Timer {
        double due;
        std::uint64_t order;
        std::uint32_t slot, generation;
    };
    struct Waiter {
        std::uint32_t slot, generation;
    };

    std::uint32_t Allocate(Component* owner, Sequence::Handle h, std::uint32_t parent);
    std::uint32_t RootOf(std::uint32_t slot) const;
    bool ChainSuspended(std::uint32_t root) const;
    void DestroyRoot(std::uint32_t root);
    bool Valid(std::uint32_t slot, std::uint32_t generation) const {
        return records_.Valid(slot, generation);
    }
    void Resume(std::uint32_t slot);
    void PushTimer(std::vector<Timer>& heap, double due, std::uint32_t slot);
    void DrainTimers(std::vector<Timer>& heap, double now);

    SlotPool<Record> records_;  // slot 0 stays taken: it means "none"
    std::vector<Timer> scaledTimers_, realTimers_, deferredTimers_;
    std::vector<Waiter> frameWaiters_, pollWaiters_, scratch_;
    std::vector<std::uint32_t> stopping_;  // StopAll's copy of an owner's sequences, kept for reuse
    std::uint64_t timerOrder_ = 0;
    double scaledNow_ = 0, realNow_ = 0;
    std::int64_t frame_ = -1;  // before the first frame, waits resume on frame 0
    Scheduler* previous_ = nullptr;
};
