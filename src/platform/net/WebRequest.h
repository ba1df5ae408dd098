#pragma once
// An HTTP GET carried out off the main thread and completed on it: the engine's web request.
//
//   Sequence Fetch() {
//       WebRequest request = WebRequest::Get(url);
//       request.SetRequestHeader("Accept", "application/json");
//       request.SetTimeout(5);
//       request.Send();
//       co_await WaitFor(request);   // resumes in the frame after the answer reaches the main thread
//       if (request.Succeeded()) Use(request.text()); else Log::Warning(request.error());
//   }
//
// The request belongs to whoever holds it: releasing it (Release, destruction, or the end of the
// timed sequence that holds it as a local, however it ends) cancels an unfinished transfer, and no
// completion ever reaches it afterwards.
//
// Success means the exchange worked and the status is below 400. Anything else is a failure with an
// error text: the transport's own ("Couldn't connect to server", "Timeout was reached", a TLS error),
// "HTTP 403" for an error status, "Response body is larger than 64 KiB". Rules that hold for every
// request whatever the driver (WebTransport.h): only http and https, TLS verified, at most 3
// redirects, a body of at most 64 KiB, a connect time-out besides the total one. The URL's query
// string may carry an access key: logs and error texts name only the scheme, host and path.
//
// Main thread only; the transfer itself runs in the build's driver (WebTransport::Default()).
#include "platform/net/SafeUrl.h"
#include "platform/net/WebTransport.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class WebRequest {
public:
    static constexpr int kDefaultTimeoutSeconds = 30;

    static WebRequest Get(std::string url);

    WebRequest() = default;  // empty: done, failed, nothing to send
    WebRequest(WebRequest&& o) noexcept = default;
    WebRequest& operator=(WebRequest&& o) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest() { Release(); }

    // Before Send. A header set twice keeps the last value.
    void SetRequestHeader(std::string_view name, std::string_view value);
    // The whole exchange's time-out in whole seconds; 0 or less means kDefaultTimeoutSeconds.
    void SetTimeout(int seconds);
    // Starts the transfer; a second call does nothing. A URL that is not http or https fails at
    // once (still completing through the main-thread hand-over, like every other outcome).
    void Send();
    // Cancels an unfinished transfer and empties the request.
    void Release();

    bool IsDone() const;     // finished (either way), or empty; an unsent request is never done
    bool Succeeded() const;  // done and successful
    long responseCode() const;
    const std::string& error() const;  // empty unless it failed
    const std::string& text() const;   // the body (also for an error status)
    // Scheme, host and path: the form logs and error texts may show.
    std::string urlForLog() const;

private:
    struct State;
    explicit WebRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}
    static void Complete(State& s, WebResponse response);

    std::shared_ptr<State> state_;
};
