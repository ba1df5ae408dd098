/*
 * Sends each line at or above the minimum level to stderr, an optional file, every attached
 * capture and a fixed ring of recent lines, counting warnings and errors on the way. The level
 * helpers and the formatted calls all end in Write, which builds the text once and hands it to
 * each destination. Settings, buffers, ring and capture list share one state object that takes no
 * lock, and the spdlog sinks are the single-threaded kind, so calls must not overlap between
 * threads.
 */
#include "platform/Log.h"

#include "platform/SceneObject.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace {

constexpr std::size_t kLineRoom = 256;

struct LogState {
    LogLevel minimum = LogLevel::Info;
    bool toStderr = true;
    std::shared_ptr<spdlog::logger> err;
    std::shared_ptr<spdlog::logger> file;
    // A ring whose strings keep their capacity, so logging in a running game stops allocating.
    std::vector<LogLine> history = std::vector<LogLine>(Log::kHistory);
    std::size_t historyNext = 0, historySize = 0;
    // Two separate strings: Writef passes a view of `format` to Write, which reads it while
    // filling `line`.
    std::string line, format;
    std::size_t errors = 0;
    std::size_t warnings = 0;
    // Not owned; a capture enters itself when built and leaves when destroyed.
    std::vector<LogCapture*> captures;

    LogState() {
        // Room for a usual line in every slot from the start: the ring fills and refills without
        // growing its strings one slot at a time.
        for (LogLine& slot : history) slot.message.reserve(kLineRoom);
        line.reserve(kLineRoom);
        format.reserve(kLineRoom);
        err = std::make_shared<spdlog::logger>("stderr", std::make_shared<spdlog::sinks::stderr_sink_st>());
        err->set_pattern("%l: %v");
        // Lets everything through, so `minimum` stays the only filter; spdlog's own default would
        // be info.
        err->set_level(spdlog::level::trace);
    }
};

// Built on first use, so static initialisers elsewhere can already log.
LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Log::Info(std::string_view message, const SceneObject* context) {
    Write(LogLevel::Info, message, context);
}
void Log::Warning(std::string_view message, const SceneObject* context) {
    Write(LogLevel::Warning, message, context);
}
void Log::Error(std::string_view message, const SceneObject* context) {
    Write(LogLevel::Error, message, context);
}

void Log::Write(LogLevel level, std::string_view message, const SceneObject* context) {
    LogState& s = State();
    // Relies on the enum running from Info up to Error. A dropped line is not counted, captured or
    // kept either.
    if (level < s.minimum) return;
    std::string& text = s.line;
    text.assign(message);
    if (context) {
        text += " (";
        context->AppendPath(text);
        text += ')';
    }
    if (level == LogLevel::Error) ++s.errors;
    if (level == LogLevel::Warning) ++s.warnings;
    // The text goes in as an argument, so braces in a message are not parsed as a format.
    if (s.toStderr) s.err->log(ToSpd(level), "{}", text);
    if (s.file) s.file->log(ToSpd(level), "{}", text);
    for (LogCapture* c : s.captures) c->lines.push_back({level, text});
    LogLine& slot = s.history[s.historyNext];
    slot.level = level;
    slot.message.assign(text);
    s.historyNext = (s.historyNext + 1) % kHistory;
    s.historySize = std::min(s.historySize + 1, kHistory);
}

std::string& Log::FormatBuffer() { return State().format; }

void Log::SetLevel(LogLevel level) { State().minimum = level; }

// Case-sensitive; an unknown name leaves `out` as it was.
bool Log::ParseLevel(std::string_view name, LogLevel& out) {
    if (name == "info") out = LogLevel::Info;
    else if (name == "warning" || name == "warn") out = LogLevel::Warning;
    else if (name == "error") out = LogLevel::Error;
    else return false;
    return true;
}

bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    if (s.file) s.file->flush();
    // The old file is closed before the new one is tried, so after a failure no file is written.
    s.file.reset();
    if (path.empty()) return true;
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_st>(path, false);
        s.file = std::make_shared<spdlog::logger>("file", sink);
        s.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] %l: %v");
        s.file->set_level(spdlog::level::trace);
        // Flushes after every line, so the file keeps up with the run.
        s.file->flush_on(spdlog::level::trace);
        return true;
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
}

void Log::SetStderr(bool on) { State().toStderr = on; }
std::size_t Log::ErrorCount() { return State().errors; }
std::size_t Log::WarningCount() { return State().warnings; }
std::vector<LogLine> Log::History() {
    const LogState& s = State();
    std::vector<LogLine> out;
    out.reserve(s.historySize);
    // Adding kHistory first keeps the unsigned subtraction from wrapping below zero. With next 5
    // and a full ring, (5 + 200 - 200) % 200 starts at slot 5, the oldest; with 3 lines and next 3
    // it starts at 0.
    const std::size_t first = (s.historyNext + kHistory - s.historySize) % kHistory;
    for (std::size_t i = 0; i < s.historySize; ++i) out.push_back(s.history[(first + i) % kHistory]);
    return out;
}

void Log::ResetHistory() {
    LogState& s = State();
    // The slots keep their strings and capacity; a size of zero is enough to hide them.
    s.historyNext = s.historySize = 0;
    s.errors = s.warnings = 0;
}

std::string_view Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

LogCapture::LogCapture() { State().captures.push_back(this); }

LogCapture::~LogCapture() {
    auto& c = State().captures;
    // Removed by address, so captures may end in any order.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool LogCapture::Contains(LogLevel level, std::string_view message) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LogLine& l) { return l.level == level && l.message == message; });
}

std::size_t LogCapture::Count(LogLevel level) const {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.level == level; }));
}
