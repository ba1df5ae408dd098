/*
 * Converts float samples to 16-bit ones, keeping their order, rate and channel count.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

ClipSamples ClipSamples::FromFloat(const std::vector<float>& data, int sampleRate, int channels) {
    ClipSamples out;
    out.sampleRate = sampleRate;
    out.channels = channels;
    out.samples.resize(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        // NaN and infinity become silence; clamping keeps the product within 16 bits, so -1 gives
        // -32767.
        const float v = std::isfinite(data[i]) ? std::clamp(data[i], -1.0f, 1.0f) : 0.0f;
        out.samples[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    return out;
}
