#pragma once
// Engine log: information, warning and error lines over spdlog, with an optional context object.
// Lines go to stderr and optionally to a file; every line is also kept in a short history (for the
// state dump) and counted per level. Tests attach a LogCapture to assert on lines.
#include <fmt/format.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

class SceneObject;

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string message;  // already includes the context object's path, when given
};

class Log {
public:
    static void Info(std::string_view message, const SceneObject* context = nullptr);
    static void Warning(std::string_view message, const SceneObject* context = nullptr);
    static void Error(std::string_view message, const SceneObject* context = nullptr);
    static void Write(LogLevel level, std::string_view message, const SceneObject* context = nullptr);

    // Formatted forms; they format into a reused buffer, so a steady game logs without the heap.
    template <typename... Args>
    static void Writef(LogLevel level, const SceneObject* context, fmt::format_string<Args...> f, Args&&... args) {
        std::string& buffer = FormatBuffer();
        buffer.clear();
        fmt::format_to(std::back_inserter(buffer), f, std::forward<Args>(args)...);
        Write(level, buffer, context);
    }
    template <typename... Args>
    static void Infof(fmt::format_string<Args...> f, Args&&... args) {
        Writef(LogLevel::Info, nullptr, f, std::forward<Args>(args)...);
    }
    template <typename... Args>
    static void Warningf(fmt::format_string<Args...> f, Args&&... args) {
        Writef(LogLevel::Warning, nullptr, f, std::forward<Args>(args)...);
    }
    template <typename... Args>
    static void Errorf(fmt::format_string<Args...> f, Args&&... args) {
        Writef(LogLevel::Error, nullptr, f, std::forward<Args>(args)...);
    }

    // Lines below this level are dropped everywhere (default: Info, i.e. everything).
    static void SetLevel(LogLevel level);
    static bool ParseLevel(std::string_view name, LogLevel& out);  // "info", "warning", "error"
    // Also write every line to this file (appending); empty closes it. Returns false when it
    // cannot be opened.
    static bool SetFile(const std::string& path);
    // stderr is on by default; tests and benchmarks may silence it.
    static void SetStderr(bool on);

    static std::size_t ErrorCount();
    static std::size_t WarningCount();
    static std::vector<LogLine> History();  // the last kHistory lines, oldest first
    static void ResetHistory();
    static constexpr std::size_t kHistory = 200;

    static std::string_view LevelName(LogLevel level);

private:
    static std::string& FormatBuffer();
};

// Records every line written while it lives. Captures nest; each sees every line.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    bool Contains(LogLevel level, std::string_view message) const;  // exact message match
    std::size_t Count(LogLevel level) const;
    void Clear() { lines.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines;
};
