#pragma once
// The driver that carries out web requests for WebRequest. Callers never see it; the build's drivers
// (PlatformDrivers::MakeWebTransport) pick one, made once by WebTransport::Default():
//   CurlTransport    native builds: one worker thread running a libcurl multi handle
//   FetchTransport   the browser build: the browser's own HTTP stack through emscripten_fetch, its
//                    callbacks on the main thread
//
// A driver's contract:
// - Start takes a job whose URL WebRequest has already checked (http or https, parsed) and finishes
//   it exactly once by running `done` on the main thread (through MainThread, or directly when the
//   driver's own callbacks already arrive on the main thread), unless it is cancelled first.
// - Cancel (main thread) stops the transfer; `done` is then never run. Cancelling a finished or
//   unknown job does nothing.
// - The safety rules of every request hold whatever the driver: only http and https (redirects
//   included), TLS peer and host verification on, a body of at most kMaxBodyBytes (a larger one is
//   an error, never a partial success), the total time-out. Where the driver controls them, also at
//   most kMaxRedirects redirects and a connect time-out; a browser keeps its own (it follows up to
//   20 redirects, http and https only, and knows only the total time-out).
// - Error texts never quote the URL's query string; WebRequest scrubs them again all the same.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct WebResponse {
    bool ok = false;    // the exchange worked and the status is below 400
    long status = 0;    // HTTP status; 0 when no answer came
    std::string error;  // why it failed; empty on success
    std::string body;   // the body as received (also for an error status)
};

class WebTransport {
public:
    static constexpr std::size_t kMaxBodyBytes = 64 * 1024;
    static constexpr long kMaxRedirects = 3;
    static constexpr int kMaxConnectSeconds = 10;  // the connect time-out: this or the total, the smaller

    struct Job {
        std::uint64_t id = 0;
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;
        int timeoutSeconds = 0;  // total time-out, at least 1
    };
    using Done = std::function<void(WebResponse)>;

    virtual ~WebTransport() = default;
    virtual void Start(Job job, Done done) = 0;
    virtual void Cancel(std::uint64_t id) = 0;

    // The build's driver, made on first use and alive until exit.
    static WebTransport& Default();
    // The error text for a body over the cap (each driver reports it the same way).
    static std::string BodyTooLargeError();
};
