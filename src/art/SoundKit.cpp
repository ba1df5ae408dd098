/*
 * Builds sounds as float buffers: a source returns a new buffer, then envelopes, filters and level
 * steps rewrite it in place, and Mix layers buffers together. Times arrive in seconds and become
 * sample counts through Frames. Oscillators and filters start from zero on each call, so the state
 * that outlives a call is the Rng passed in, and the order of noise calls decides the samples.
 * Levels may pass 1 along the way, since Finish scales the peak before it makes the clip.
 */
#include "art/SoundKit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art::sound {

namespace {
constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr float kDt = 1.0f / kRate;

// PolyBLEP: removes most of the aliasing of a naive saw's jump.
float Blep(float t, float dt) {
    // Phase t runs 0..1 and dt is one sample's step. Just after the jump the result climbs from -1
    // to 0, just before it from 0 to 1, so Saw crosses zero at the wrap. A dt of 0 takes neither
    // branch and never divides.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}
}  // namespace

float Rng::Uniform() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    // The top 24 bits fit a float exactly, so the result can be 0 but never 1.
    return static_cast<float>((s_ * 2685821657736338717ull) >> 40) / static_cast<float>(1ull << 24);
}

float Rng::Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

float Hz(int midiKey) { return 440.0f * std::pow(2.0f, static_cast<float>(midiKey - 69) / 12.0f); }

// Part frames are cut off, so 0.004 s is 176 frames; negative times give 0.
std::size_t Frames(float seconds) { return static_cast<std::size_t>(std::max(0.0f, seconds) * kRate); }

Samples Silence(float seconds) { return Samples(Frames(seconds), 0.0f); }

Samples Sine(float seconds, const std::function<float(float)>& freq) {
    Samples s(Frames(seconds));
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = std::sin(static_cast<float>(phase) * kTwoPi);
        // Summing the frequency step by step keeps the wave continuous while the pitch glides.
        phase += freq(static_cast<float>(i) * kDt) * kDt;
        phase -= std::floor(phase);
    }
    return s;
}

Samples Saw(float seconds, const std::function<float(float)>& freq) {
    Samples s(Frames(seconds));
    float phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // At most half a cycle per sample, so the two Blep windows cannot overlap and one
        // subtraction is enough to wrap.
        const float inc = std::min(0.5f, freq(static_cast<float>(i) * kDt) * kDt);
        s[i] = 2 * phase - 1 - Blep(phase, inc);
        phase += inc;
        if (phase >= 1) phase -= 1;
    }
    return s;
}

Samples Noise(float seconds, Rng& rng) {
    Samples s(Frames(seconds));
    for (float& v : s) v = rng.Bipolar();
    return s;
}

Samples BrownNoise(float seconds, Rng& rng) {
    Samples s(Frames(seconds));
    float y = 0;
    for (float& v : s) {
        y = 0.98f * y + 0.1f * rng.Bipolar();
        v = y * 3;
    }
    return s;
}

Samples Pluck(float seconds, float freq, float damping, float brightness, Rng& rng) {
    Samples s(Frames(seconds));
    const std::size_t period =
        std::max<std::size_t>(2, static_cast<std::size_t>(kRate / std::max(20.0f, freq)));
    std::vector<float> line(period);
    // The burst that excites the string, softened for a darker string.
    float prev = 0;
    for (float& v : line) {
        const float n = rng.Bipolar();
        v = prev + brightness * (n - prev);
        prev = v;
    }
    // 0.5 is a plain average of two neighbours, which wears down the high partials first; damping
    // 1 gives 0.49, a further 2% off each pass.
    const float keep = 0.5f * (1.0f - 0.02f * std::clamp(damping, 0.0f, 1.0f));
    std::size_t at = 0;
    for (float& v : s) {
        const std::size_t next = (at + 1) % period;
        const float out = line[at];
        line[at] = keep * (line[at] + line[next]);
        v = out;
        at = next;
    }
    return s;
}

void Percussive(Samples& s, float attack, float decay) {
    // With ln(1000) the gain is 1/1000, or -60 dB, `decay` seconds after the attack ends.
    const float k = std::log(1000.0f) / std::max(1e-3f, decay);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        const float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
        s[i] *= a * std::exp(-k * std::max(0.0f, t - attack));
    }
}

void Swell(Samples& s, float attack, float release) {
    const float length = static_cast<float>(s.size()) * kDt;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        float g = 1;
        if (attack > 0 && t < attack) g = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * t / attack);
        if (release > 0 && t > length - release)
            g *= 0.5f + 0.5f * std::cos(std::numbers::pi_v<float> * (t - (length - release)) / release);
        s[i] *= g;
    }
}

void Tremolo(Samples& s, float rate, float depth) {
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] *= 1 - depth * (0.5f + 0.5f * std::sin(kTwoPi * rate * static_cast<float>(i) * kDt));
}

void LowPass(Samples& s, float cutoff) {
    const float a = 1 - std::exp(-kTwoPi * cutoff * kDt);
    float y = 0;
    for (float& v : s) v = y += a * (v - y);
}

void HighPass(Samples& s, float cutoff) {
    const float a = 1 - std::exp(-kTwoPi * cutoff * kDt);
    float low = 0;
    for (float& v : s) {
        low += a * (v - low);
        v -= low;
    }
}

void BandPass(Samples& s, const std::function<float(float)>& centre, float q) {
    // RBJ band pass (constant peak gain), coefficients updated as the centre moves.
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The upper limit, 19845 Hz, stays below half the sample rate, so sin(w) and alpha stay
        // positive.
        const float f = std::clamp(centre(static_cast<float>(i) * kDt), 20.0f, 0.45f * kRate);
        const float w = kTwoPi * f * kDt;
        const float alpha = std::sin(w) / (2 * std::max(0.1f, q));
        const float a0 = 1 + alpha;
        const float x = s[i];
        const float y = (alpha * x - alpha * x2 + 2 * std::cos(w) * y1 - (1 - alpha) * y2) / a0;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        s[i] = y;
    }
}

void Mix(Samples& into, const Samples& s, float at, float gain) {
    const std::size_t start = Frames(at);
    if (into.size() < start + s.size()) into.resize(start + s.size(), 0.0f);
    for (std::size_t i = 0; i < s.size(); ++i) into[start + i] += gain * s[i];
}

void Gain(Samples& s, float gain) {
    for (float& v : s) v *= gain;
}

void Normalize(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 0) Gain(s, peak / m);
}

void Declick(Samples& s, float fade) {
    // Capped at half the sound so the two fades never overlap in a very short one.
    const std::size_t n = std::min(s.size() / 2, Frames(fade));
    for (std::size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

ClipSamples ToClip(const Samples& s) { return ClipSamples::FromFloat(s, kRate, 1); }

ClipSamples Finish(Samples& s, float peak) {
    // Scaling comes first, so a loudest sample inside a fade ends up below `peak`.
    Normalize(s, peak);
    Declick(s);
    return ToClip(s);
}

}  // namespace art::sound

namespace art::sound {
void WrapLoop(Samples& s, float seconds) {
    const std::size_t n = Frames(seconds);
    if (n == 0) return;
    // The modulo folds a long tail several times: with n = 100, sample 230 lands on 30. Sources
    // lie at n or above and targets below it, so nothing is added twice.
    for (std::size_t i = n; i < s.size(); ++i) s[i % n] += s[i];
    s.resize(n, 0.0f);
}
}  // namespace art::sound
