#pragma once
// Procedural shake for a virtual camera: smooth gradient noise on x, y and roll, shaped by a
// profile (how far, how fast, how rough) and scaled by two gains that game code drives. The
// amplitude gain scales the offset; the frequency gain scales how fast the noise is travelled, so
// changing it mid-shake speeds the shake up without a jump. Noise time runs on scaled time, so a
// paused game holds its shake still.
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

#include <cstdint>

class CameraNoise : public Component {
    SUNDOWN_COMPONENT(CameraNoise)

    struct Profile {
        Vec2 positionAmplitude{0.12f, 0.12f};  // world units at amplitude gain 1
        float rollAmplitude = 0.4f;            // degrees at amplitude gain 1
        float frequency = 1.5f;                // noise cycles per second at frequency gain 1
        int octaves = 2;                       // each further octave: twice as fast, half as far
        int seed = 0;                          // picks the noise; copies with one seed shake alike
        void Describe(Fields& f);
    };

    float amplitudeGain = 1;
    float frequencyGain = 1;
    Profile profile;

    // Moves along the noise by `dt` seconds at the current frequency gain.
    void Advance(float dt);
    // The offset now: x, y in world units and z as roll in degrees, all scaled by amplitudeGain.
    Vec3 Offset() const;
    float phase() const { return phase_; }

    // Smooth noise in about -1..1, continuous in t, with octaves as in the profile.
    static float Noise(float t, int seed, int octaves);

    void Describe(Fields& f) override;

private:
    // The gradients of the two lattice points about an octave's noise time: they change only when
    // the time passes a lattice point, a few times a second, so each axis keeps its first octaves'.
    struct Lattice {
        std::uint32_t i = 0;
        std::uint32_t seed = 0;
        float a = 0, b = 0;
        bool known = false;
    };
    static constexpr int kKeptOctaves = 4;
    static constexpr int kAxes = 3;  // x, y, roll
    // Noise as above for `count` (up to kAxes) seeds at one time t, into out[0..count): their octaves'
    // times, lattice points and fades are worked out once for all; each seed's sum is what it would
    // be alone. `kept` (kKeptOctaves for each seed, or null) keeps the gradients between calls. The
    // seeds' bits as unsigned, so that a seed's mixing wraps for any authored value.
    static void Sum(float t, const std::uint32_t* seeds, int count, int octaves,
                    Lattice (*kept)[kKeptOctaves], float* out);

    float phase_ = 0;  // noise time in cycles
    mutable Lattice kept_[kAxes][kKeptOctaves];
};
