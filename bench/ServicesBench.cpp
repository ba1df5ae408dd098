// The threaded services: a web request to a local server, the main-thread hand-over itself, and
// the ad network's loads one after another.
#include "AdLoadRun.h"
#include "Bench.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/net/WebRequest.h"

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

// A GET of a 1 KiB document from 127.0.0.1, from Send until the answer has reached the main thread.
SUNDOWN_BENCH(web_request) {
    httplib::Server server;
    const std::string document(1024, 'd');
    server.Get("/doc",
               [&](const httplib::Request&, httplib::Response& r) { r.set_content(document, "text/plain"); });
    server.set_tcp_nodelay(true);  // else Nagle and delayed ACKs add 40 ms to every answer
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/doc";

    Log::SetStderr(false);
    std::vector<double> ms;
    for (int i = 0; i < 60; ++i) {
        const auto start = Clock::now();
        WebRequest request = WebRequest::Get(url);
        request.Send();
        while (!request.IsDone()) {
            MainThread::Drain();
            std::this_thread::yield();
        }
        const auto end = Clock::now();
        if (i >= 10 && request.Succeeded() &&
            request.text().size() == document.size())  // the first ones warm up
            ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    Log::SetStderr(true);
    server.stop();
    serving.join();
    bench::Report("web_request_local_ms", Median(ms), "ms");
}

// One action posted from another thread until it runs on the main thread, which drains in a loop as
// a frame would at its hand-over point.
SUNDOWN_BENCH(main_thread_handover) {
    constexpr int kRounds = 20000;
    std::vector<double> ns;
    ns.reserve(kRounds);
    std::atomic<bool> ran{false};
    std::atomic<int> round{-1};
    Clock::time_point posted;
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i) {
            while (round.load(std::memory_order_acquire) != i) std::this_thread::yield();
            posted = Clock::now();
            MainThread::Post([&] {
                ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - posted).count());
                ran.store(true, std::memory_order_release);
            });
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ran = false;
        round.store(i, std::memory_order_release);
        while (!ran.load(std::memory_order_acquire)) MainThread::Drain();
    }
    other.join();
    bench::Report("main_thread_handover_ns", Median(ns), "ns");
}

// Interstitial loads one after another, as a long session makes them (AdLoadRun.h), on the game's
// own delivery (the network's thread, its answers handed to the main thread): our allocations per
// load, filled or failed, once the run is steady, and per frame of the same run.
SUNDOWN_BENCH(ad_loads) {
    Log::SetStderr(false);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sundown-bench-ads-" + std::to_string(::getpid()));
    {
        AdLoadRun run(AdDelivery::DefaultMode(), true, dir);
        run.Frames(600);  // 10 s of warm-up
        const int loads = run.filled() + run.failed();
        constexpr int kFrames = 3600;  // a minute of loads
        bench::CountAllocations(true);
        run.Frames(kFrames);
        const bench::Allocations count = bench::CountAllocations(false);
        const int counted = run.filled() + run.failed() - loads;
        if (counted > 0)
            bench::Report("allocs_per_ad_load_steady", static_cast<double>(count.ours) / counted, "allocs");
        bench::Report("allocs_per_frame_steady_ad_loads", static_cast<double>(count.ours) / kFrames,
                      "allocs");
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    Log::SetStderr(true);
}
