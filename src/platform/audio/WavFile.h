#pragma once
// RIFF WAVE files: reading PCM (8, 16, 24, 32-bit integers or 32-bit floats, mono or stereo) into a
// clip's 16-bit samples, and writing 16-bit PCM as it is produced (the header is completed on Close,
// so a file is valid once closed).
#include "platform/audio/AudioClip.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace wav {

// False with a one-line `error` naming what is wrong.
bool Read(const std::filesystem::path& file, ClipSamples& out, std::string& error);
bool Parse(const std::string& bytes, ClipSamples& out, std::string& error);

class Writer {
public:
    Writer() = default;
    ~Writer() { Close(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool Open(const std::filesystem::path& file, int sampleRate, int channels, std::string& error);
    void Append(const std::int16_t* samples, std::size_t count);  // interleaved
    bool Close();                                                 // writes the sizes; false on a write error
    bool isOpen() const { return file_ != nullptr; }
    std::size_t framesWritten() const {
        return channels_ ? samplesWritten_ / static_cast<std::size_t>(channels_) : 0;
    }

private:
    std::FILE* file_ = nullptr;
    int sampleRate_ = 0, channels_ = 0;
    std::size_t samplesWritten_ = 0;
    bool failed_ = false;
};

}  // namespace wav
