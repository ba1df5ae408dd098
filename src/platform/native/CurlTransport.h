#pragma once
// The native web request driver: one worker thread that runs every transfer on a libcurl multi
// handle. The main thread hands jobs and cancellations over through the worker's inbox (under a
// lock, waking the worker from curl_multi_poll); finished transfers come back through MainThread.
// The worker starts with the first job and stops (aborting what is still running) when the driver
// is destroyed.
#include "platform/net/WebTransport.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CurlTransport : public WebTransport {
public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    void Start(Job job, Done done) override;
    void Cancel(std::uint64_t id) override;

private:
    struct Transfer;
    struct Inbox {
        std::vector<std::unique_ptr<Transfer>> jobs;
        std::vector<std::uint64_t> cancels;
        bool stop = false;
    };
    void Run();
    void Wake();

    std::mutex mutex_;  // guards inbox_ and the multi handle's existence for curl_multi_wakeup
    Inbox inbox_;
    void* multi_ = nullptr;  // CURLM*, made and destroyed with the worker
    std::thread worker_;
};
