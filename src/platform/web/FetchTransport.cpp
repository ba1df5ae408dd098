#include "platform/web/FetchTransport.h"

#include "platform/MainThread.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

struct FetchTransport::Transfer {
    FetchTransport* owner = nullptr;
    Job job;
    Done done;
    bool cancelled = false;
    bool tooLarge = false;
    bool ended = false;
    double startedMs = 0;
    // emscripten_fetch copies the header strings; these only need to outlive the call.
    std::vector<std::string> headerText;
};

FetchTransport::FetchTransport() = default;

FetchTransport::~FetchTransport() {
    // Still-running transfers keep a pointer to their record: at exit, leave them be.
    for (auto& [id, t] : running_) t.release();
}

void FetchTransport::Start(Job job, Done done) {
    auto t = std::make_unique<Transfer>();
    t->owner = this;
    t->job = std::move(job);
    t->done = std::move(done);
    t->startedMs = emscripten_get_now();

    std::vector<const char*> headers;
    for (const auto& [name, value] : t->job.headers) {
        t->headerText.push_back(name);
        t->headerText.push_back(value);
    }
    for (const std::string& s : t->headerText) headers.push_back(s.c_str());
    headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(1, t->job.timeoutSeconds)) * 1000;
    attr.requestHeaders = headers.data();
    attr.onsuccess = &FetchTransport::End;
    attr.onerror = &FetchTransport::End;
    attr.onprogress = &FetchTransport::Progress;
    attr.userData = t.get();

    const std::uint64_t id = t->job.id;
    Transfer* raw = t.get();
    running_.emplace(id, std::move(t));
    if (!emscripten_fetch(&attr, raw->job.url.c_str())) {
        WebResponse r;
        r.error = "the browser refused to start the request";
        MainThread::Post([done = std::move(raw->done), r = std::move(r)]() mutable { done(std::move(r)); });
        running_.erase(id);
    }
}

void FetchTransport::Cancel(std::uint64_t id) {
    if (auto it = running_.find(id); it != running_.end()) it->second->cancelled = true;
}

void FetchTransport::Progress(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    // totalBytes is the announced length (0 when unknown); dataOffset what has arrived so far.
    if (fetch->totalBytes > kMaxBodyBytes || fetch->dataOffset > kMaxBodyBytes) t->tooLarge = true;
}

void FetchTransport::End(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    // emscripten_fetch_close below reports a request it thinks unfinished once more, from inside.
    if (t->ended) return;
    t->ended = true;
    FetchTransport& owner = *t->owner;
    auto node = owner.running_.extract(t->job.id);
    WebResponse r;
    // A status of 0 means no answer came (refused, unreachable, blocked by the browser, timed out).
    r.status = fetch->status;
    const bool answered = fetch->status > 0;
    if (t->tooLarge || fetch->numBytes > kMaxBodyBytes) {
        r.error = BodyTooLargeError();
    } else if (!answered) {
        const double elapsedMs = emscripten_get_now() - t->startedMs;
        r.error = elapsedMs >= std::max(1, t->job.timeoutSeconds) * 1000.0 - 50
                      ? "Timeout was reached"
                      : "Couldn't connect to server";  // all a browser tells
    } else {
        r.body.assign(fetch->data ? fetch->data : "", static_cast<std::size_t>(fetch->numBytes));
        if (fetch->status >= 400) r.error = "HTTP " + std::to_string(fetch->status);
        else r.ok = true;
    }
    // A final 3xx (the browser follows redirects itself) counts as an answer, as natively.
    emscripten_fetch_close(fetch);  // ended: safe to free now
    // Through the hand-over, as natively: an answer never arrives inside the Start that asked for it
    // (the browser reports some failures at once), and always at the frame's drain.
    if (node && !node.mapped()->cancelled)
        MainThread::Post(
            [done = std::move(node.mapped()->done), r = std::move(r)]() mutable { done(std::move(r)); });
}
