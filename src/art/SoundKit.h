#pragma once
// The few building blocks every synthesised sound is made of, at 44.1 kHz mono in floats:
//   sources    Sine, Saw (band-limited), white and brown Noise, a Karplus-Strong Pluck (a plucked
//              string: a noise burst circulating in a damped delay line)
//   shapes     Percussive (attack, exponential decay) and Swell (rise and fall) envelopes
//   filters    one-pole LowPass/HighPass and a resonant BandPass (biquad), with fixed or swept
//              centre frequencies
//   assembly   Mix a sound into another at a time and gain; Normalize to a peak below full scale
// Every random choice goes through a seeded Rng, so a sound is the same samples on every run.
#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace art::sound {

constexpr int kRate = 44100;
using Samples = std::vector<float>;

// xorshift64*: small, fast, the same everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    float Uniform();  // 0..1
    float Range(float lo, float hi);
    float Bipolar() { return Uniform() * 2 - 1; }

private:
    std::uint64_t s_;
};

std::size_t Frames(float seconds);
float Hz(int midiKey);  // equal temperament, A4 (69) = 440 Hz
Samples Silence(float seconds);

// A tone whose frequency may glide: freq(t) in Hz for t in seconds from the start.
Samples Sine(float seconds, const std::function<float(float)>& freq);
Samples Saw(float seconds, const std::function<float(float)>& freq);
Samples Noise(float seconds, Rng& rng);
Samples BrownNoise(float seconds, Rng& rng);
// A plucked string at `freq` Hz; `damping` 0..1 (higher dies sooner), `brightness` 0..1.
Samples Pluck(float seconds, float freq, float damping, float brightness, Rng& rng);

// Envelopes multiply the samples in place.
void Percussive(Samples& s, float attack, float decay);  // decay: seconds to fall by 60 dB
void Swell(Samples& s, float attack, float release);     // rise, hold, fall at the end
void Tremolo(Samples& s, float rate, float depth);

void LowPass(Samples& s, float cutoff);
void HighPass(Samples& s, float cutoff);
// Resonant band pass; `q` ~0.5 (wide) .. 20 (ringing). Centre may glide over the sound.
void BandPass(Samples& s, const std::function<float(float)>& centre, float q);
inline void BandPass(Samples& s, float centre, float q) {
    BandPass(
        s, [centre](float) { return centre; }, q);
}

void Mix(Samples& into, const Samples& s, float at, float gain = 1);
void Gain(Samples& s, float gain);
void Normalize(Samples& s, float peak);  // scales so the loudest sample is `peak` (below 1)
// Short fades at both ends so nothing starts or stops with a click.
void Declick(Samples& s, float fade = 0.004f);

ClipSamples ToClip(const Samples& s);
// The usual last step of a recipe: normalise to `peak`, declick, make the clip.
ClipSamples Finish(Samples& s, float peak);

}  // namespace art::sound

namespace art::sound {
// Folds whatever rings past `seconds` back onto the start, so a loop of that length has no seam.
void WrapLoop(Samples& s, float seconds);
}  // namespace art::sound
