#pragma once
// The player's best run of each level: its time in the preference store ("BestTime_<level>",
// scaled seconds from the first rider input to the finish) and its recording, ghost track included,
// in <data dir>/runs/<level>.run.
//
// A new best writes the file first (through a temporary file, flushed, renamed) and the time
// second. A crash between the two leaves a file faster than the stored time; reading the best
// takes the faster of the two, so the pair is never worse than either.
#include "platform/InputRecording.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class BestRuns {
public:
    static constexpr const char* kSection = "ghost";     // the ghost track, in the recording
    static constexpr const char* kTimeSection = "time";  // the run's time, as text

    static std::string PrefKey(std::string_view level);
    // Level names come from content; anything but letters, digits, '-' and '_' is replaced, so a
    // name never reaches outside the runs folder.
    static std::filesystem::path File(std::string_view level);

    // The best time of `level`, if it has one.
    static std::optional<float> BestTime(std::string_view level);
    // Saves a new best; false (with a warning naming the file) when the file could not be written,
    // and then the stored time is left as it was.
    static bool Save(std::string_view level, float time, InputRecording run);
    // The saved best run of `level`. False when there is none (`error` empty) or it cannot be used
    // (`error` says why in one line, naming the file).
    static bool Load(std::string_view level, InputRecording& out, std::string& error);
    // The time a saved run carries.
    static std::optional<float> RunTime(const InputRecording& run);
};
