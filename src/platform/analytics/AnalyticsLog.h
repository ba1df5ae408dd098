#pragma once
// Analytics kept on disk: one JSON object a line in <dir>/analytics.jsonl, each line written and
// flushed as the event happens:
//   {"time":"2026-05-01T18:04:05.120Z","launch":"3f2a…","event":"game_finished","level_complete":true,"score":1.0,"level":2}
// `time` is UTC with milliseconds, `launch` an id made once per process (so one run's lines can be
// told from the next's). Once the file has passed kRotateBytes it is renamed to analytics.N.jsonl
// (N one more than the highest already there) and a new analytics.jsonl started; nothing is deleted.
//
// A directory or file that cannot be written costs one warning for the life of the log; events are
// then dropped, and the game goes on.
#include "platform/analytics/Analytics.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

class AnalyticsLog : public Analytics {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr std::uintmax_t kRotateBytes = 1024 * 1024;

    explicit AnalyticsLog(std::filesystem::path dir);
    ~AnalyticsLog() override;
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    void GameStarted(int level) override;
    void GameFinished(bool levelComplete, float score, int level) override;

    const std::filesystem::path& file() const { return path_; }
    static const std::string& LaunchId();

private:
    template <typename Fill>
    void Record(std::string_view event, Fill&& fill);
    bool Open();
    void Rotate();
    void Refused(const std::string& why);

    std::filesystem::path dir_, path_;
    std::FILE* out_ = nullptr;
    std::uintmax_t size_ = 0;
    bool warned_ = false;
};
