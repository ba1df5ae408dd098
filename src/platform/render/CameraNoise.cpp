#include "platform/render/CameraNoise.h"

#include "platform/TypeRegistry.h"

#include <cstdint>

SUNDOWN_REGISTER_COMPONENT(CameraNoise);

namespace {

// A gradient in -1..1 for each lattice point and seed.
float Gradient(std::uint32_t i, std::uint32_t seed) {
    std::uint32_t h = i * 0x9E3779B1u ^ seed * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFu) / 32767.5f - 1.0f;
}

// One octave of 1D gradient noise from the gradients ga, gb of the lattice points about t (u of the way
// from the first, and `fade` its quintic ease): zero at each lattice point, smooth between.
float Fade(float u) { return u * u * u * (u * (u * 6 - 15) + 10); }
float Octave(float u, float fade, float ga, float gb) {
    const float a = ga * u, b = gb * (u - 1);
    return (a + (b - a) * fade) * 2.0f;  // the raw range is about -0.5..0.5
}

}  // namespace

void CameraNoise::Sum(float t, const std::uint32_t* seeds, int count, int octaves,
                      Lattice (*kept)[kKeptOctaves], float* out) {
    float sums[kAxes] = {};
    float weight = 1, total = 0, scale = 1;
    for (int o = 0; o < std::max(octaves, 1); ++o) {
        const float at = t * scale + o * 17.31f;
        const float f = std::floor(at);
        // Saturated where enough octaves run the time past the int range; the next point wraps.
        const auto i = static_cast<std::uint32_t>(Mathf::TruncateToInt(f));
        const float u = at - f, fade = Fade(u);
        for (int n = 0; n < count; ++n) {
            const std::uint32_t octaveSeed = seeds[n] * 131u + static_cast<std::uint32_t>(o);
            float ga, gb;
            if (kept && o < kKeptOctaves) {
                Lattice& k = kept[n][o];
                if (!k.known || k.i != i || k.seed != octaveSeed)
                    k = {i, octaveSeed, Gradient(i, octaveSeed), Gradient(i + 1u, octaveSeed), true};
                ga = k.a;
                gb = k.b;
            } else {
                ga = Gradient(i, octaveSeed);
                gb = Gradient(i + 1u, octaveSeed);
            }
            sums[n] += Octave(u, fade, ga, gb) * weight;
        }
        total += weight;
        weight *= 0.5f;
        scale *= 2;
    }
    for (int n = 0; n < count; ++n) out[n] = sums[n] / total;
}

void CameraNoise::Profile::Describe(Fields& f) {
    f("positionAmplitude", positionAmplitude);
    f("rollAmplitude", rollAmplitude);
    f("frequency", frequency);
    f("octaves", octaves);
    f("seed", seed);
}

float CameraNoise::Noise(float t, int seed, int octaves) {
    const std::uint32_t seeds[] = {static_cast<std::uint32_t>(seed)};
    float n;
    Sum(t, seeds, 1, octaves, nullptr, &n);
    return n;
}

void CameraNoise::Advance(float dt) {
    if (!(dt > 0)) return;
    phase_ += dt * frequencyGain * profile.frequency;
    // Keep the phase small enough for float precision; the noise has no period, so a wrap would
    // jump: restart far from zero only after hours of shaking.
    if (phase_ > 1.0e5f || phase_ < -1.0e5f) phase_ = 0;
}

Vec3 CameraNoise::Offset() const {
    const std::uint32_t s = static_cast<std::uint32_t>(profile.seed) * 3u;
    const std::uint32_t seeds[kAxes] = {s, s + 1u, s + 2u};
    float n[kAxes];
    Sum(phase_, seeds, kAxes, profile.octaves, kept_, n);
    return Vec3{n[0] * profile.positionAmplitude.x, n[1] * profile.positionAmplitude.y,
                n[2] * profile.rollAmplitude} *
           amplitudeGain;
}

void CameraNoise::Describe(Fields& f) {
    f("amplitudeGain", amplitudeGain);
    f("frequencyGain", frequencyGain);
    f("profile", profile);
    f("phase", phase_, FieldUse::State);
}
