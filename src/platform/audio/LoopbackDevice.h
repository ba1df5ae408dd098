#pragma once
// An OpenAL device that plays into memory instead of a speaker: what --audio-wav records from. It is
// an OpenAL Soft extension (ALC_SOFT_loopback), so the build's drivers provide it
// (native/LoopbackDevice.cpp); the browser's OpenAL has none, and there --audio-wav is refused.
#include <cstdint>
#include <string>

namespace LoopbackDevice {
// Opens one rendering 16-bit stereo at `rate` and makes its context current. False with a one-line
// `error` when this OpenAL cannot.
bool Open(int rate, void*& device, void*& context, std::string& error);
// Renders the next `frames` stereo frames of the device's mix into `out`.
void Render(void* device, std::int16_t* out, int frames);
}  // namespace LoopbackDevice
