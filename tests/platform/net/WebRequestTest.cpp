#include "EngineFixture.h"
#include "LocalHttpServer.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/net/WebRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs the main-thread hand-over until `done` holds or `limit` has passed; true when it held.
bool DrainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        MainThread::Drain();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class WebRequests : public ::testing::Test {
protected:
    LocalHttpServer http;
    std::atomic<bool> streamStarted{false}, streamClientGone{false};

    void SetUp() override {
        auto& s = http.server;
        s.Get("/ok",
              [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
        s.Get(R"(/status/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
            r.status = std::stoi(q.matches[1]);
            r.set_content("denied", "text/plain");
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& r) {
            http.Sleep(4s);
            r.set_content("late", "text/plain");
        });
        s.Get("/empty",
              [](const httplib::Request&, httplib::Response& r) { r.set_content("", "text/plain"); });
        s.Get("/big", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(100 * 1024, 'x'), "text/plain");
        });
        // No Content-Length: only the write callback can stop it.
        s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 100 * 1024) {
                    sink.done();
                    return true;
                }
                const std::string chunk(4096, 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        s.Get("/redirect", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/ok"); });
        s.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
        s.Get("/headers", [](const httplib::Request& q, httplib::Response& r) {
            r.set_content(q.get_header_value("Accept") + "|" + q.get_header_value("User-Agent") + "|" +
                              q.get_header_value("Cache-Control"),
                          "text/plain");
        });
        // A byte every 20 ms for as long as the client reads; notes when the client has gone.
        s.Get("/stream", [this](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                streamStarted = true;
                if (!http.Sleep(20ms) || !sink.write("z", 1)) {
                    streamClientGone = true;
                    return false;
                }
                return true;
            });
        });
        s.set_keep_alive_max_count(1);  // no idle connections for the server to wait on at the end
        ASSERT_TRUE(http.Start());
    }
};

TEST_F(WebRequests, OutcomesAgainstALocalServer) {
    struct Case {
        const char* name;
        std::string url;
        int timeout;
        bool ok;
        long status;
        std::string errorHas;  // a part of the error text; empty on success
        std::string body;      // checked when ok
        std::chrono::milliseconds within;
    };
    const std::string refused = "http://127.0.0.1:" + std::to_string(RefusingPort()) + "/ok";
    const std::vector<Case> cases = {
        {"200 with a body", http.Url("/ok"), 5, true, 200, "", "hello", 5s},
        {"403", http.Url("/status/403"), 5, false, 403, "HTTP 403", "", 5s},
        {"500", http.Url("/status/500"), 5, false, 500, "HTTP 500", "", 5s},
        {"slower than the time-out", http.Url("/slow"), 1, false, 0, "timed out", "", 2s},
        {"connection refused", refused, 5, false, 0, "connect", "", 5s},
        {"empty 200 body", http.Url("/empty"), 5, true, 200, "", "", 5s},
        {"100 KiB body", http.Url("/big"), 5, false, 200, "larger than 64 KiB", "", 5s},
        {"100 KiB chunked body", http.Url("/big-chunked"), 5, false, 200, "larger than 64 KiB", "", 5s},
        {"one redirect", http.Url("/redirect"), 5, true, 200, "", "hello", 5s},
        {"redirect loop", http.Url("/loop"), 5, false, 302, "redirects", "", 5s},
        {"https to a plain port", http.Url("/ok", "https"), 5, false, 0, "SSL", "", 5s},
        {"not http", "ftp://127.0.0.1/file", 5, false, 0, "Unsupported URL scheme \"ftp\"", "", 5s},
        {"query with a key", http.Url("/status/403?key=secret"), 5, false, 403, "HTTP 403", "", 5s},
        {"key, refused", refused + "?key=secret#secret", 5, false, 0, "connect", "", 5s},
        {"credentials", "http://user:secret@127.0.0.1:" + std::to_string(http.port()) + "/ok?key=secret", 5,
         true, 200, "", "hello", 5s},
    };

    LogCapture log;
    std::vector<WebRequest> requests;
    for (const Case& c : cases) {
        requests.push_back(WebRequest::Get(c.url));
        requests.back().SetTimeout(c.timeout);
        requests.back().Send();
    }
    // All at once: the worker runs them side by side, so each row's bound counts from here.
    const auto start = Clock::now();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        WebRequest& r = requests[i];
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(start + c.within - Clock::now());
        ASSERT_TRUE(DrainUntil([&] { return r.IsDone(); }, std::max(left, 0ms))) << c.name;
        EXPECT_EQ(r.Succeeded(), c.ok) << c.name << ": " << r.error();
        EXPECT_EQ(r.responseCode(), c.status) << c.name;
        if (c.ok) {
            EXPECT_EQ(r.error(), "") << c.name;
            EXPECT_EQ(r.text(), c.body) << c.name;
        } else {
            EXPECT_NE(r.error().find(c.errorHas), std::string::npos) << c.name << ": " << r.error();
        }
        EXPECT_EQ(r.error().find("secret"), std::string::npos) << c.name << ": " << r.error();
    }
    ASSERT_FALSE(log.Lines().empty());
    for (const LogLine& line : log.Lines())
        EXPECT_EQ(line.message.find("secret"), std::string::npos) << line.message;
    EXPECT_TRUE(
        log.Contains(LogLevel::Info, "Web request GET " + http.Url("/status/403") + " failed: HTTP 403."));
}

TEST_F(WebRequests, HeadersArriveAsSent) {
    WebRequest r = WebRequest::Get(http.Url("/headers"));
    r.SetRequestHeader("Accept", "application/json,text/plain,*/*");
    r.SetRequestHeader("User-Agent", "placeholder");
    r.SetRequestHeader("User-Agent", "com.example.app/1.2 TestAgent");  // the last value counts
    r.SetRequestHeader("Cache-Control", "no-cache");
    r.Send();
    ASSERT_TRUE(DrainUntil([&] { return r.IsDone(); }, 5s));
    ASSERT_TRUE(r.Succeeded()) << r.error();
    EXPECT_EQ(r.text(), "application/json,text/plain,*/*|com.example.app/1.2 TestAgent|no-cache");
}

TEST_F(WebRequests, ReleasingCancelsTheTransfer) {
    WebRequest r = WebRequest::Get(http.Url("/stream"));
    r.Send();
    ASSERT_TRUE(DrainUntil([&] { return streamStarted.load(); }, 5s));
    ASSERT_FALSE(r.IsDone());
    r.Release();
    EXPECT_TRUE(r.IsDone());
    EXPECT_TRUE(DrainUntil([&] { return streamClientGone.load(); }, 5s)) << "the server still sends";
}

// A component whose sequence waits for a request, as the game's will.
class Fetcher : public Component {
    SUNDOWN_COMPONENT(Fetcher)
    std::string url;
    bool resumed = false;
    std::string got;

    Sequence Fetch() {
        WebRequest request = WebRequest::Get(url);
        request.SetTimeout(5);
        request.Send();
        co_await WaitFor(request);
        resumed = true;
        got = request.Succeeded() ? request.text() : request.error();
    }
};

class FetchingSequences : public WebRequests, public EngineFixture {
protected:
    Fetcher* fetcher = nullptr;
    void SetUp() override {
        WebRequests::SetUp();
        fetcher = scene.CreateObject("Host")->AddComponent<Fetcher>();
    }
    bool FramesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        return DrainUntil(
            [&] {
                engine.Frame(1.0f / 60);
                return done();
            },
            limit);
    }
};

TEST_F(FetchingSequences, ResumeWithTheAnswer) {
    fetcher->url = http.Url("/ok");
    fetcher->StartSequence(fetcher->Fetch());
    ASSERT_TRUE(FramesUntil([&] { return fetcher->resumed; }, 5s));
    EXPECT_EQ(fetcher->got, "hello");
}

TEST_F(FetchingSequences, DiscardingTheSequenceCancelsItsRequest) {
    struct Way {
        const char* name;
        std::function<void(Fetcher&, SequenceHandle&)> discard;
    };
    const Way ways[] = {
        {"stopping the handle", [](Fetcher&, SequenceHandle& h) { h.Stop(); }},
        {"deactivating the object", [](Fetcher& f, SequenceHandle&) { f.gameObject().SetActive(false); }},
        {"destroying the component", [this](Fetcher& f, SequenceHandle&) { engine.Destroy(&f); }},
    };
    for (const Way& way : ways) {
        streamStarted = streamClientGone = false;
        Fetcher* f = scene.CreateObject(way.name)->AddComponent<Fetcher>();
        f->url = http.Url("/stream");
        SequenceHandle h = f->StartSequence(f->Fetch());
        ASSERT_TRUE(FramesUntil([&] { return streamStarted.load(); }, 5s)) << way.name;
        ASSERT_TRUE(h.IsRunning()) << way.name;
        way.discard(*f, h);
        Frames(1);
        EXPECT_FALSE(h.IsRunning()) << way.name;
        EXPECT_TRUE(FramesUntil([&] { return streamClientGone.load(); }, 5s)) << way.name;
        // Whatever was still on its way finds nothing to complete (ASan sees any use of the freed frame).
        Frames(5);
        if (std::string(way.name) != "destroying the component") {
            EXPECT_FALSE(f->resumed) << way.name;
        }
    }
}

}  // namespace
