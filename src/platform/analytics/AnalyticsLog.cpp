/*
 * Appends each event to a file as one JSON line. Record builds the line, opens the file if it is
 * not open yet, rotates it when the line would not fit, then writes and flushes. Each failure ends
 * in Refused, which warns the first time only, while later events still try again.
 */
#include "platform/analytics/AnalyticsLog.h"

#include "platform/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>

namespace fs = std::filesystem;

namespace {

std::string UtcNow() {
    using namespace std::chrono;
    // One clock reading supplies both the seconds and the milliseconds, so the two cannot come
    // from different moments.
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t t = system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    return fmt::format("{}.{:03}Z", stamp, ms);
}

}  // namespace

const std::string& AnalyticsLog::LaunchId() {
    static const std::string id = [] {
        std::random_device rd;
        return fmt::format("{:08x}{:08x}{:08x}{:08x}", rd(), rd(), rd(), rd());
    }();
    return id;
}

AnalyticsLog::AnalyticsLog(fs::path dir) : dir_(std::move(dir)), path_(dir_ / kFileName) {}

AnalyticsLog::~AnalyticsLog() {
    if (out_) std::fclose(out_);
}

void AnalyticsLog::Refused(const std::string& why) {
    if (warned_) return;
    warned_ = true;
    Log::Warningf("Analytics: cannot write {} ({}); events are not recorded.", path_.string(), why);
}

bool AnalyticsLog::Open() {
    if (out_) return true;
    if (dir_.empty()) {
        Refused("no data directory");
        return false;
    }
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) {
        Refused(ec.message());
        return false;
    }
    out_ = std::fopen(path_.c_str(), "ab");
    if (!out_) {
        Refused(std::strerror(errno));
        return false;
    }
    // The file is opened for appending, so what earlier runs left in it counts towards the
    // rotation limit.
    size_ = fs::file_size(path_, ec);
    if (ec) size_ = 0;
    return true;
}

void AnalyticsLog::Rotate() {
    std::fclose(out_);
    // Cleared so that Record's next Open really opens path_ again instead of returning early with
    // a closed file.
    out_ = nullptr;
    // With analytics.1.jsonl and analytics.3.jsonl present the next number is 4; gaps are not
    // filled. The live analytics.jsonl has no number to read and is passed over.
    int highest = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir_, ec)) {
        const std::string name = entry.path().filename().string();
        int n = 0;
        if (std::sscanf(name.c_str(), "analytics.%d.jsonl", &n) == 1 && n > highest) highest = n;
    }
    fs::rename(path_, dir_ / fmt::format("analytics.{}.jsonl", highest + 1), ec);
    if (ec) Refused("cannot start a new file: " + ec.message());
}

template <typename Fill>
void AnalyticsLog::Record(std::string_view event, Fill&& fill) {
    nlohmann::ordered_json line;
    line["time"] = UtcNow();
    line["launch"] = LaunchId();
    line["event"] = event;
    fill(line);
    const std::string text = line.dump() + "\n";
    if (!Open()) return;
    // Tested before writing: 1,048,500 bytes plus a line of 100 passes 1,048,576 and rotates
    // first. An empty file is never rotated, so a line longer than the limit is still written.
    if (size_ > 0 && size_ + text.size() > kRotateBytes) {
        Rotate();
        if (!Open()) return;
    }
    if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fflush(out_) != 0) {
        Refused(std::strerror(errno));
        return;
    }
    size_ += text.size();
}

void AnalyticsLog::GameStarted(int level) {
    Record("game_started", [&](nlohmann::ordered_json& j) { j["level"] = level; });
}

// A NaN or infinite score is recorded as 0, because JSON has no number for either.
void AnalyticsLog::GameFinished(bool levelComplete, float score, int level) {
    Record("game_finished", [&](nlohmann::ordered_json& j) {
        j["level_complete"] = levelComplete;
        // The float's shortest form (0.1, not 0.10000000149011612).
        j["score"] = std::isfinite(score) ? std::stod(fmt::format("{}", score)) : 0.0;
        j["level"] = level;
    });
}
