#pragma once
// Where the simulated ad network's answers run, after the delay it gives each one. The one place
// that decides which thread an ad callback runs on:
//
//   OwnThread       the network's own thread waits out the delay, then runs the answer there, or
//                   hands it to the main thread (MainThread::Post) when AdService's process-wide
//                   main-thread option is set at that moment.
//   MainThreadOnly  the answer waits for the main thread and runs there whatever the option says:
//                   for builds without threads.
//
// DefaultMode() is OwnThread where the build has threads, else MainThreadOnly (the browser build).
//
// What the delays count:
//
//   Wall  the wall clock, for programs without an engine (the services' own tests, tools).
//   Fed   the time the owner gives AdvanceTo, once a frame: the engine's real-time clock
//         (AdNetworkClock feeds it). In a window that is wall time; in a headless run with a fixed
//         frame step it is the sum of the steps, so the same run gets the same answers at the same
//         frames on any machine. An answer is due at the first feed at or past its time, never
//         between feeds (a delay of 0 comes at the next feed), and AdvanceTo returns only once the
//         network's thread has run (or handed over) every answer due by then.
//
// Every answer passes a gate: once the gate is closed (the network goes away) or the answer's own
// liveness flag is cleared (a load cancelled, an ad destroyed), it is dropped, also when it is
// already queued. The gate's lock is held while an answer runs, so clearing a flag on the main
// thread waits for an answer running on the network's thread and nothing runs after it returns.
//
// Nothing here needs the heap once a game runs: answers keep their captures in place (Answer),
// tokens come from the block pool, an answer handed to the main thread waits in the delivery's own
// reused records (the hand-over carries only where to find it), and gates are used again by later
// deliveries rather than freed, so a hand-over or revoker that outlives its delivery still finds
// the gate it names and sees that it has moved on.
#include "platform/InlineFunction.h"
#include "platform/MainThread.h"
#include "platform/SlotPool.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class AdDelivery {
public:
    enum class Mode { OwnThread, MainThreadOnly };
    enum class Clock { Wall, Fed };
    static Mode DefaultMode();

    // Cleared (under the gate's lock) to drop every answer tied to it.
    struct Liveness {
        bool alive = true;
    };
    using Token = std::shared_ptr<Liveness>;
    static Token NewToken();  // from the block pool

    // Room for what a load's answer carries: its completion, the ad and the error.
    using Answer = InlineFunction<void(), 160>;

    explicit AdDelivery(Mode mode = DefaultMode(), Clock clock = Clock::Wall);
    ~AdDelivery();  // closes the gate and stops the thread; what is on its way is dropped
    AdDelivery(const AdDelivery&) = delete;
    AdDelivery& operator=(const AdDelivery&) = delete;

    // Runs `answer` after `delaySeconds` (0: as soon as possible), unless `token` has been cleared
    // by then. Answers with the same due time run in the order they were given.
    void After(double delaySeconds, Token token, Answer answer);

    // Fed clock only: the time is now `seconds` (a time before the last one counts as the last).
    // Main thread.
    void AdvanceTo(double seconds);

    // Clears a token: from here on nothing tied to it runs. Main thread.
    void Revoke(const Token& token);
    // The same as a call that may outlive this delivery (then it does nothing more than that).
    InlineFunction<void()> Revoker(Token token) const;

    Mode mode() const { return mode_; }
    Clock clock() const { return clock_; }

private:
    struct Gate;
    struct Timed {
        double due = 0;  // seconds on the delivery's clock
        std::uint64_t order = 0;
        Token token;
        Answer answer;
    };
    static Gate*& FreeGates();
    static Gate* TakeGate();
    static void ReturnGate(Gate* gate);
    static void RunHandedOver(Gate* gate, std::uint32_t generation, std::uint32_t slot);
    double NowLocked() const;     // under mutex_
    bool FrontDueLocked() const;  // under mutex_
    void Push(Timed timed);       // under mutex_
    Timed PopLocked();            // under mutex_
    // An answer handed to the main thread waits in a slot until the posted run takes it, after
    // `delay` when there is one.
    std::uint32_t ParkLocked(Timed timed);  // under mutex_
    void PostParked(std::uint32_t slot, std::optional<MainThread::Clock::duration> delay = {}) const;
    void Deliver(Timed timed);
    void Run();

    Mode mode_;
    Clock clock_;
    MainThread::Clock::time_point start_ = MainThread::Clock::now();
    Gate* gate_;
    std::uint32_t generation_;  // the gate's while this delivery holds it
    std::mutex mutex_;          // guards everything below
    std::condition_variable wake_, caughtUp_;
    std::vector<Timed> timers_;   // a min-heap on (due, order)
    SlotPool<Timed> handedOver_;  // posted to the main thread, not yet run there
    std::uint64_t order_ = 0;
    double fedNow_ = 0;                        // the fed clock's time
    std::uint64_t feeds_ = 0, feedsDone_ = 0;  // feeds given, feeds the thread has caught up with
    bool stop_ = false;
    std::thread thread_;
};
