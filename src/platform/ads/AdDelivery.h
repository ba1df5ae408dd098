#pragma once
// Where the simulated ad network's answers run, after the delay it gives each one. The one place
// that decides which thread an ad callback runs on:
//
//   OwnThread       the network's own thread waits out the delay, then runs the answer there, or
//                   hands it to the main thread (MainThread::Post) when AdService's process-wide
//                   main-thread option is set at that moment.
//   MainThreadOnly  the answer waits in the main-thread hand-over (MainThread::PostAfter) and runs
//                   on the main thread whatever the option says: for builds without threads.
//
// kDefaultMode is OwnThread in native builds and MainThreadOnly in the web build.
//
// Every answer passes a gate: once the gate is closed (the network goes away) or the answer's own
// liveness flag is cleared (a load cancelled, an ad destroyed), it is dropped, also when it is
// already queued. The gate's lock is held while an answer runs, so clearing a flag on the main
// thread waits for an answer running on the network's thread and nothing runs after it returns.
#include "platform/MainThread.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AdDelivery {
public:
    enum class Mode { OwnThread, MainThreadOnly };
#if defined(__EMSCRIPTEN__)
    static constexpr Mode kDefaultMode = Mode::MainThreadOnly;
#else
    static constexpr Mode kDefaultMode = Mode::OwnThread;
#endif

    // Cleared (under Lock()) to drop every answer tied to it.
    struct Liveness {
        bool alive = true;
    };
    using Token = std::shared_ptr<Liveness>;

    explicit AdDelivery(Mode mode = kDefaultMode);
    ~AdDelivery();  // closes the gate and stops the thread; what is on its way is dropped
    AdDelivery(const AdDelivery&) = delete;
    AdDelivery& operator=(const AdDelivery&) = delete;

    // Runs `answer` after `delay` (0: as soon as possible), unless `token` has been cleared by then.
    // Answers with the same due time run in the order they were given.
    void After(MainThread::Clock::duration delay, Token token, std::function<void()> answer);

    // Clears a token: from here on nothing tied to it runs. Main thread.
    void Revoke(const Token& token);
    // The same as a call that may outlive this delivery (then it does nothing).
    std::function<void()> Revoker(Token token) const;

    Mode mode() const { return mode_; }

private:
    struct Gate {
        std::recursive_mutex mutex;
        bool open = true;
    };
    struct Timed {
        MainThread::Clock::time_point due;
        std::uint64_t order;
        std::function<void()> run;
    };
    static std::function<void()> Guarded(std::shared_ptr<Gate> gate, Token token,
                                         std::function<void()> answer);
    void Run();

    Mode mode_;
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
    std::mutex mutex_;  // guards the timer list and stop_
    std::condition_variable wake_;
    std::vector<Timed> timers_;  // a min-heap on (due, order)
    std::uint64_t order_ = 0;
    bool stop_ = false;
    std::thread thread_;
};
