/*
 * Keeps a level's best run as a recording file plus a preference value and reads the two back as
 * one answer. Save writes the time into the recording as text before storing the file, so a file
 * carries its own time. BestTime loads that file, has RunTime parse the text and weighs it against
 * the preference. The level name leads to both places, made fit for a file name in one and used as
 * it is in the other.
 */
#include "race/BestRuns.h"

#include "platform/DataDir.h"
#include "platform/Log.h"
#include "platform/Preferences.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// "Dusk Run/2" becomes "Dusk_Run_2"; the test is on bytes, so a UTF-8 letter outside ASCII turns
// into one underscore for each of its bytes.
std::string SafeName(std::string_view level) {
    std::string name(level);
    for (char& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_'))
            c = '_';
    return name.empty() ? "_" : name;
}

}  // namespace

std::string BestRuns::PrefKey(std::string_view level) { return "BestTime_" + std::string(level); }

fs::path BestRuns::File(std::string_view level) {
    return DataDir::Path() / "runs" / (SafeName(level) + ".run");
}

std::optional<float> BestRuns::RunTime(const InputRecording& run) {
    const auto it = run.sections.find(kTimeSection);
    if (it == run.sections.end()) return std::nullopt;
    const std::string& s = it->second;
    char* end = nullptr;
    const float t = std::strtof(s.c_str(), &end);
    // strtof stops at the first character it can't use, so "12.5x" is caught by where it ended;
    // "inf" and "nan" do parse and need the finite test.
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(t) || t < 0) return std::nullopt;
    return t;
}

std::optional<float> BestRuns::BestTime(std::string_view level) {
    const Preferences& prefs = Preferences::Shared();
    std::optional<float> best;
    if (const std::string key = PrefKey(level); prefs.HasKey(key)) {
        const float t = prefs.GetFloat(key, -1);
        if (std::isfinite(t) && t >= 0) best = t;
    }
    // A save cut short between the file and the store leaves the file the faster.
    InputRecording run;
    std::string error;
    if (Load(level, run, error))
        if (const auto t = RunTime(run); t && (!best || *t < *best)) best = t;
    return best;
}

bool BestRuns::Save(std::string_view level, float time, InputRecording run) {
    const fs::path file = File(level);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // The shortest text that reads back as the same float, so RunTime returns exactly the time
    // stored below.
    run.sections[kTimeSection] = fmt::format("{}", time);
    std::string error;
    if (!run.Save(file, error)) {
        Log::Warningf("BestRuns: the best run is not kept: {}", error);
        return false;
    }
    Preferences& prefs = Preferences::Shared();
    prefs.SetFloat(PrefKey(level), time);
    prefs.Save();
    return true;
}

bool BestRuns::Load(std::string_view level, InputRecording& out, std::string& error) {
    error.clear();
    const fs::path file = File(level);
    std::error_code ec;
    if (!fs::exists(file, ec)) return false;
    return InputRecording::Load(file, out, error);
}
