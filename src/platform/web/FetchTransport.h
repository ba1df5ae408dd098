#pragma once
// The browser's web request driver: each job is one emscripten_fetch (an XMLHttpRequest), whose
// callbacks arrive on the main thread between frames; `done` goes through the main-thread hand-over
// all the same, so it runs at the frame's drain as natively.
//
// What the browser decides rather than us: TLS (always verified), redirects (it follows them itself,
// http and https only) and the connect time (only the total time-out is ours). The body cap is ours:
// a body over kMaxBodyBytes, announced or as it arrives, fails the job.
//
// A transfer in flight is never closed: emscripten 3.1's emscripten_fetch_close frees the request
// without stopping the XMLHttpRequest, whose later callbacks would then write into freed memory.
// Cancel forgets the job instead; its transfer is closed when it ends (at the latest at its
// time-out), and `done` is not run.
#include "platform/net/WebTransport.h"

#include <map>
#include <memory>

struct emscripten_fetch_t;

class FetchTransport : public WebTransport {
public:
    FetchTransport();
    ~FetchTransport() override;
    FetchTransport(const FetchTransport&) = delete;
    FetchTransport& operator=(const FetchTransport&) = delete;

    void Start(Job job, Done done) override;
    void Cancel(std::uint64_t id) override;

private:
    struct Transfer;
    static void Progress(emscripten_fetch_t* fetch);
    static void End(emscripten_fetch_t* fetch);  // success or failure: the status tells

    std::map<std::uint64_t, std::unique_ptr<Transfer>> running_;
};
