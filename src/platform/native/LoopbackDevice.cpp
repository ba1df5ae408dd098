/*
 * Opens an OpenAL Soft loopback device, which mixes into memory on request instead of playing
 * through hardware, and pulls 16-bit stereo samples from it. Open must succeed before Render is
 * called, since it stores the extension's render function that Render goes through.
 */
#include "platform/audio/LoopbackDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace {
LPALCRENDERSAMPLESSOFT g_render = nullptr;
}  // namespace

bool LoopbackDevice::Open(int rate, void*& deviceOut, void*& contextOut, std::string& error) {
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || !openLoopback || !render) {
        error = "--audio-wav: this OpenAL has no loopback rendering (ALC_SOFT_loopback)";
        return false;
    }
    ALCdevice* device = openLoopback(nullptr);
    // Pairs of key and value ending in 0. Channels and sample type must match the buffer Render
    // fills.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_SHORT_SOFT,
                            ALC_FREQUENCY,
                            rate,
                            0};
    ALCcontext* context = device ? alcCreateContext(device, attrs) : nullptr;
    // Either failure undoes what was opened and leaves the out parameters untouched.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
        error = "--audio-wav: OpenAL could not open a loopback device for 44.1 kHz stereo";
        return false;
    }
    g_render = render;
    deviceOut = device;
    contextOut = context;
    return true;
}

void LoopbackDevice::Render(void* device, std::int16_t* out, int frames) {
    // A frame holds one sample per channel, so 100 frames write 200 values to `out`.
    g_render(static_cast<ALCdevice*>(device), out, static_cast<ALCsizei>(frames));
}
