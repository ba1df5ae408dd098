#pragma once
// A sound in memory: 16-bit samples, interleaved when stereo. Clips come from the clip library
// (synthesised, read from a WAV/OGG file, or rendered from a score) and are shared by pointer; the
// library owns them for the whole process.
#include <cstdint>
#include <string>
#include <vector>

struct ClipSamples {
    int sampleRate = 44100;
    int channels = 1;  // 1 mono, 2 stereo (interleaved)
    std::vector<std::int16_t> samples;

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    float seconds() const {
        return sampleRate > 0 ? static_cast<float>(frames()) / static_cast<float>(sampleRate) : 0;
    }
    // Float samples in -1..1 (anything beyond is clamped), for generators and renderers.
    static ClipSamples FromFloat(const std::vector<float>& data, int sampleRate, int channels);
};

class AudioClip {
public:
    enum class State {
        Ready,    // samples are here
        Pending,  // rendering in the background; length is already known when the score gave it
        Silent,   // could not be made (reported once); plays as silence of `length` seconds
    };

    std::string name;
    State state = State::Ready;
    ClipSamples data;
    float length = 0;         // seconds
    unsigned alBuffer = 0;    // the device's copy, made by the audio module on first play
    unsigned generation = 0;  // bumped when the samples change, so the device copy is remade

    bool ready() const { return state == State::Ready; }
};
