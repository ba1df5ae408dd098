/*
 * Start wraps a job in a Transfer and queues it in the inbox. Run swaps the inbox out, moves each
 * Transfer into its own map of running transfers, and alternates curl_multi_perform with a poll
 * that Wake can cut short. When libcurl reports a transfer finished, its `done` is posted through
 * MainThread and the Transfer is destroyed. The job's id lets Cancel find a transfer in either
 * place. Start and Cancel test worker_ outside the lock, so both belong on the main thread.
 */
#include "platform/native/CurlTransport.h"

#include "platform/MainThread.h"

#include <curl/curl.h>

#include <algorithm>
#include <map>

// One job with everything libcurl points into while it runs: the header list, the error buffer and
// the object itself. It must therefore stay at one address after Configure, and leave the multi
// handle before it is destroyed.
struct CurlTransport::Transfer {
    Job job;
    Done done;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first because it still refers to the header list, which libcurl
        // does not copy.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }

    // The cap holds for bodies of unknown length too: the size option only sees a Content-Length.
    static size_t Write(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        // A chunk that would pass the cap is refused whole: with 60 KiB stored, 5 KiB more aborts,
        // while 4 KiB more lands exactly on the limit and is kept.
        if (t->body.size() + n > kMaxBodyBytes) {
            t->tooLarge = true;
            return 0;  // aborts the transfer with CURLE_WRITE_ERROR
        }
        t->body.append(data, n);
        return n;
    }

    // False (with `error` set) when libcurl refuses an option: the job then fails rather than run
    // with a weaker setting.
    bool Configure(std::string& why) {
        easy = curl_easy_init();
        if (!easy) {
            why = "cannot create a transfer";
            return false;
        }
        for (const auto& [name, value] : job.headers)
            headers = curl_slist_append(headers, (name + ": " + value).c_str());
        // A time-out of 30 gives 30 seconds in total and 10 to connect; 5 gives 5 for both; 0 or
        // less is raised to 1.
        const long total = std::max(1, job.timeoutSeconds);
        const long connect = std::min<long>(total, kMaxConnectSeconds);
        const CURLcode codes[] = {
            curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str()),
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L),
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers),
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"),
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"),
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L),
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects),
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L),
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L),
            curl_easy_setopt(easy, CURLOPT_TIMEOUT, total),
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, connect),
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes)),
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write),
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, this),
            curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error),
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L),  // time-outs without signals: we have threads
            curl_easy_setopt(easy, CURLOPT_PRIVATE, this),
        };
        for (CURLcode c : codes) {
            if (c != CURLE_OK) {
                why = std::string("libcurl refused a setting: ") + curl_easy_strerror(c);
                return false;
            }
        }
        return true;
    }

    // Can be used once per transfer, since it moves the body out. The body is kept for an error
    // status but dropped when the transfer itself failed.
    WebResponse Result(CURLcode code) {
        WebResponse r;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = status;
        // Tested before the general failure case: an abort by Write arrives as CURLE_WRITE_ERROR,
        // whose text would hide the real reason.
        if (tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            r.error = BodyTooLargeError();
        } else if (code != CURLE_OK) {
            // libcurl may leave the buffer empty, so the code's general description stands in.
            r.error = error[0] ? error : curl_easy_strerror(code);
        } else if (status >= 400) {
            r.error = "HTTP " + std::to_string(status);
            r.body = std::move(body);
        } else {
            r.ok = true;
            r.body = std::move(body);
        }
        return r;
    }
};

CurlTransport::CurlTransport() {
    // Finished transfers are posted from the worker until it stops in our destructor.
    MainThread::Touch();
}

CurlTransport::~CurlTransport() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        inbox_.stop = true;
    }
    Wake();
    worker_.join();
    // Only after the join, because Run uses the multi handle until it returns.
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// curl_multi_wakeup may be called from another thread. A wake-up sent while the worker is not
// polling makes its next poll return at once, so it is not lost.
void CurlTransport::Wake() { curl_multi_wakeup(static_cast<CURLM*>(multi_)); }

void CurlTransport::Start(Job job, Done done) {
    if (!worker_.joinable()) {
        // Thread-safe global set-up in the libcurl we require (7.84 and later); once per process.
        static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        multi_ = ready ? curl_multi_init() : nullptr;
        // The failure is still delivered through `done`, and no worker exists, so a later Start
        // comes back here and tries again.
        if (!multi_) {
            WebResponse r;
            r.error = "libcurl could not be initialised";
            MainThread::Post([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
            return;
        }
        // multi_ must be set by now, as Run reads it first.
        worker_ = std::thread([this] { Run(); });
    }
    auto t = std::make_unique<Transfer>();
    t->job = std::move(job);
    t->done = std::move(done);
    {
        std::lock_guard lock(mutex_);
        inbox_.jobs.push_back(std::move(t));
    }
    Wake();
}

void CurlTransport::Cancel(std::uint64_t id) {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Not yet picked up: drop it here.
        auto& jobs = inbox_.jobs;
        // A change in size means the job was still queued and is gone. Otherwise the id goes to
        // the worker under the same lock, so the job cannot be picked up between the two steps.
        const auto before = jobs.size();
        std::erase_if(jobs, [id](const std::unique_ptr<Transfer>& t) { return t->job.id == id; });
        if (jobs.size() != before) return;
        inbox_.cancels.push_back(id);
    }
    Wake();
}

void CurlTransport::Run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::map<std::uint64_t, std::unique_ptr<Transfer>> running;
    Inbox taken;
    // Takes `id` by value, since callers pass the one inside the Transfer that is erased here. The
    // handle leaves the multi handle and `done` is moved out before that erase.
    auto finish = [&](std::uint64_t id, WebResponse r) {
        auto it = running.find(id);
        curl_multi_remove_handle(multi, it->second->easy);
        MainThread::Post(
            [done = std::move(it->second->done), r = std::move(r)]() mutable { done(std::move(r)); });
        running.erase(it);
    };
    while (true) {
        {
            std::lock_guard lock(mutex_);
            // The lock covers only the swap, so the main thread does not wait for network work.
            std::swap(taken, inbox_);
        }
        for (std::uint64_t id : taken.cancels) {
            auto it = running.find(id);
            // The transfer may have finished before the cancellation was picked up.
            if (it == running.end()) continue;
            curl_multi_remove_handle(multi, it->second->easy);
            running.erase(it);  // `done` goes with it, never run
        }
        for (auto& t : taken.jobs) {
            const std::uint64_t id = t->job.id;
            std::string why;
            const bool ok = t->Configure(why) && curl_multi_add_handle(multi, t->easy) == CURLM_OK;
            // Entered even when the start failed, because finish looks the transfer up here to
            // deliver the error.
            running.emplace(id, std::move(t));
            if (!ok) {
                WebResponse r;
                r.error = why.empty() ? "cannot start the transfer" : why;
                finish(id, std::move(r));
            }
        }
        if (taken.stop) break;
        // The next swap turns `taken` into the inbox, so anything left in it would be handled a
        // second time.
        taken = {};

        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            // Configure stored this pointer with CURLOPT_PRIVATE.
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            // Copied before finish removes the handle, after which the message is no longer valid.
            const CURLcode code = m->data.result;
            finish(t->job.id, t->Result(code));
        }
        // Sleeps for up to a second, less on socket activity or a Wake.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Detaches what is still running before the map destroys it; those `done` callbacks are never
    // run.
    for (auto& [id, t] : running) curl_multi_remove_handle(multi, t->easy);
}
