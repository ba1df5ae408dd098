#pragma once
// What a `sundown` run talks to, chosen once from the options the way SDL picks its dummy drivers;
// after the choice nothing in the harness asks whether the run is headless.
//
//   slot        in a window                    headless (--headless)
//   video       the window, drawn every frame  an offscreen frame for --screenshot or --size, else
//                                              nothing
//   input       the window's events            none (either way the --input script adds its own)
//   frame time  real                           fixed (--dt)
//   run length  --frames, and --seconds on     --frames and --seconds as a frame count, known before
//               the clock                      the run starts
//   frame loop  the build's (PlatformDrivers): blocking on the desktop; in a browser the page calls
//               each frame, the display's animation frames in a window, back to back headless
//   audio       the default sound device       none
//               (--audio-wav FILE, either way: the mix is rendered in step with the clock into FILE)
#include "app/HarnessOptions.h"
#include "platform/FrameLoop.h"
#include "platform/FrameTime.h"
#include "platform/audio/AudioModule.h"

#include <memory>
#include <optional>
#include <string>

class Engine;

struct HarnessDrivers {
    enum class Video { Window, Offscreen, None };

    Video video = Video::None;
    int width = 0, height = 0;  // the window or offscreen frame
    AudioOutput audio = AudioOutput::None;
    std::filesystem::path audioWav;
    std::unique_ptr<FrameTime> time;
    std::unique_ptr<FrameLoop> loop;
    std::optional<long long> frames;  // stop after this many frames
    std::optional<double> seconds;    // stop once the engine's unscaled clock reaches this

    static HarnessDrivers Select(const HarnessOptions& options, const Engine& engine);

    // Opens the window or makes the offscreen frame, with the renderer drawing into it. False with a
    // one-line `error` when it cannot.
    bool StartVideo(Engine& engine, std::string& error);
    // Opens the sound output. False with a one-line `error` only when the WAV file cannot be made.
    bool StartAudio(Engine& engine, std::string& error);
};
