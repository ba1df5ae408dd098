#pragma once
// The one hand-over from other threads to the main thread. The engine's outside services (the web
// request worker, the ad network's thread) post actions here; the main thread runs them at one fixed
// point of each frame: right after the input poll, before pending Starts and the fixed steps (see
// Engine.h). So a completion posted during frame N is seen by frame N+1's FixedUpdate, Update and
// timed sequences. Nothing else is shared between the engine's threads.
//
// Post is safe from any thread. Drain runs on the main thread: it takes every action whose time has
// come under the lock, then runs them without it, oldest first, so a posting thread never waits for
// game code and an action may post again (that action runs in the next drain, never in a loop
// within one). A delayed action (PostAfter) runs at the first drain at or after its time; it serves
// services that have no thread of their own (the web build) and so deliver on the main thread only.
//
// Programs that run no engine (tools, tests of the services) call Drain themselves.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

class MainThread {
public:
    using Action = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    static void Post(Action action);
    static void PostAfter(Clock::duration delay, Action action);
    // Runs what is due; returns the number of actions run. Main thread only.
    static std::size_t Drain();
    // Whether the calling thread is the main one (the thread that started the process).
    static bool IsCurrent();
    // Actions waiting, due or not (tests).
    static std::size_t Pending();
    // Makes sure the queue exists; a service that posts from its destructor calls it in its
    // constructor, so the queue outlives it at exit.
    static void Touch();

private:
    struct Delayed {
        Clock::time_point due;
        Action action;
    };
    struct Queue {
        std::mutex mutex;
        std::vector<Action> now, running;
        std::vector<Delayed> later;
        bool draining = false;  // main thread only: a nested Drain does nothing
        // Set under the lock whenever `now` or `later` holds something, so a frame with nothing
        // posted does not take the lock.
        std::atomic<bool> waiting{false};
    };
    static Queue& Q();
};
