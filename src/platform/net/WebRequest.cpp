/*
 * The request's data sits in a State shared by the WebRequest and the callback given to the
 * driver, so it lasts until both have let go. Send copies the settings into a job, and Complete
 * stores and logs the answer. `sent` freezes the headers and time-out, `done` marks the response
 * as final, and `released` turns a late completion into nothing.
 */
#include "platform/net/WebRequest.h"

#include "platform/Log.h"
#include "platform/MainThread.h"

#include <algorithm>

struct WebRequest::State {
    std::uint64_t id = 0;
    std::string url;
    SafeUrl parts;
    bool parsed = false;
    std::vector<std::pair<std::string, std::string>> headers;
    int timeoutSeconds = kDefaultTimeoutSeconds;
    bool sent = false, done = false, released = false;
    WebResponse response;
};

namespace {
std::uint64_t NextId() {
    static std::uint64_t next = 0;  // main thread only
    // Ids start at 1, so none equals a Job's default of 0.
    return ++next;
}
const std::string& Empty() {
    // The accessors return references, so an empty request needs a string that outlives the call.
    static const std::string empty;
    return empty;
}
const std::string& NoRequest() {
    static const std::string text = "No request";
    return text;
}
}  // namespace

WebRequest WebRequest::Get(std::string url) {
    auto s = std::make_shared<State>();
    s->id = NextId();
    // Parsed before the string is moved away. A failure is only noted here; Send reports it.
    s->parsed = SafeUrl::Parse(url, s->parts);
    s->url = std::move(url);
    return WebRequest(std::move(s));
}

WebRequest& WebRequest::operator=(WebRequest&& o) noexcept {
    // Without this test, assigning a request to itself would cancel and empty it.
    if (this != &o) {
        Release();
        state_ = std::move(o.state_);
    }
    return *this;
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
    if (!state_ || state_->sent) return;
    auto& h = state_->headers;
    auto it = std::find_if(h.begin(), h.end(), [&](const auto& p) { return p.first == name; });
    if (it != h.end()) it->second = value;
    else h.emplace_back(name, value);
}

void WebRequest::SetTimeout(int seconds) {
    if (state_ && !state_->sent) state_->timeoutSeconds = seconds > 0 ? seconds : kDefaultTimeoutSeconds;
}

void WebRequest::Send() {
    if (!state_ || state_->sent) return;
    State& s = *state_;
    s.sent = true;
    // Holds its own reference to the State, which therefore survives a Release before the answer
    // comes.
    auto done = [state = state_](WebResponse r) {
        if (!state->released) Complete(*state, std::move(r));
    };
    if (!s.parsed || !s.parts.IsHttp()) {
        WebResponse r;
        r.error = s.parsed ? "Unsupported URL scheme \"" + s.parts.scheme + "\" (only http and https)"
                           : std::string("Malformed URL");
        MainThread::Post([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
        return;
    }
    WebTransport::Job job;
    job.id = s.id;
    job.url = s.url;
    job.headers = s.headers;
    job.timeoutSeconds = s.timeoutSeconds;
    WebTransport::Default().Start(std::move(job), std::move(done));
}

void WebRequest::Complete(State& s, WebResponse r) {
    // Scrubbed before it is stored, so both error() and the log line get the cleaned text.
    r.error = s.parts.Scrub(std::move(r.error));
    s.response = std::move(r);
    s.done = true;
    const std::string where = s.parts.ForLog();
    if (s.response.ok)
        Log::Infof("Web request GET {}: HTTP {}, {} bytes.", where, s.response.status,
                   s.response.body.size());
    else Log::Infof("Web request GET {} failed: {}.", where, s.response.error);
}

void WebRequest::Release() {
    if (!state_) return;
    State& s = *state_;
    s.released = true;
    // Cancel cannot recall a completion already posted to the main thread; the flag set above
    // covers that case. A request refused in Send has an id the driver never saw, which Cancel
    // ignores.
    if (s.sent && !s.done) WebTransport::Default().Cancel(s.id);
    state_.reset();
}

// An empty request counts as done, so waiting on one ends.
bool WebRequest::IsDone() const { return !state_ || state_->done; }
bool WebRequest::Succeeded() const { return state_ && state_->done && state_->response.ok; }
long WebRequest::responseCode() const { return state_ ? state_->response.status : 0; }
const std::string& WebRequest::error() const {
    if (!state_) return NoRequest();
    return state_->response.error;
}
const std::string& WebRequest::text() const { return state_ ? state_->response.body : Empty(); }
std::string WebRequest::urlForLog() const { return state_ ? state_->parts.ForLog() : std::string(); }
