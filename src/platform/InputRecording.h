#pragma once
// One scene's run as the input service saw it: every input event with the frame it belonged to,
// every frame's delta, and what the run started from (the random generator, the clock, the scene
// and a digest of the content it was made with). Running the same scene from the same start with
// the same deltas and events gives the same frames again, so a recording is both a developer's
// replay and the raw material of a saved best run.
//
// The file is binary and small: a magic line and a format number, the header, the deltas
// run-length coded (a headless run's fixed delta is one entry), the events, named sections a game
// may add (opaque bytes), and a checksum over all of it. Decode refuses a file of another format,
// a truncated one and one whose checksum does not match, with one line saying which. Whether a
// recording fits the content at hand is the caller's test (contentVersion against
// ContentLibrary::ContentVersion), since only the caller knows what it is about to run.
//
// Events are kept as the device events they came in as (SDL's event type and the fields the input
// service reads), so a replay goes down exactly the path the live events took.
#include "platform/FrameClock.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;

class InputRecording {
public:
    static constexpr std::uint32_t kFormat = 1;
    // Not an SDL event type: the input script's analogue override of the "Horizontal" axis.
    static constexpr std::uint32_t kAxisOverride = 0x10000;

    struct Event {
        std::uint32_t frame = 0;  // from the recording's first frame
        std::uint32_t type = 0;   // SDL event type, or kAxisOverride
        std::int64_t id = 0;      // key code, finger id
        std::int32_t code = 0;    // scan code, mouse or controller button, axis, window event
        float x = 0, y = 0;       // position (SDL's own units), axis value, window size
        bool operator==(const Event&) const = default;
    };

    std::string scene;
    std::string contentVersion;
    std::string appVersion;
    std::uint64_t randomState = 0;
    FrameClock::State clockStart;
    std::vector<float> deltas;  // one per frame recorded
    std::vector<Event> events;  // in the order they were handled
    std::map<std::string, std::string, std::less<>> sections;

    std::uint32_t frames() const { return static_cast<std::uint32_t>(deltas.size()); }

    // Adds a device event of the kinds the input service reads; others are left out (false).
    bool Add(std::uint32_t frame, const SDL_Event& event);
    void AddAxisOverride(std::uint32_t frame, float value);
    // The device event back, for Input::HandleSdlEvent (not for kAxisOverride).
    static SDL_Event ToSdl(const Event& event);

    // Drops the frames from `frames` on and the events that belong to them.
    void Truncate(std::uint32_t frames);

    std::string Encode() const;
    // False with a one-line `error` (what is wrong, without the file name) for anything that is not
    // a whole recording of this format.
    static bool Decode(std::string_view bytes, InputRecording& out, std::string& error);

    // Written through a temporary file that is flushed to the disk and then renamed over `file`, so
    // a crash leaves the old file or the new one, never half of either. Errors name the file.
    bool Save(const std::filesystem::path& file, std::string& error) const;
    static bool Load(const std::filesystem::path& file, InputRecording& out, std::string& error);
};
