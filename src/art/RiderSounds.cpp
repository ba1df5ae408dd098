// The horse's sounds: hoofbeats for the walking and running loops (the gait's rhythm), snorts,
// nickers and a whinny for idle calls, the jump's breath, the landing thud, the dash whoosh and the
// hurt squeal.
#include "art/SoundKit.h"
#include "platform/audio/ClipLibrary.h"

#include <cmath>

namespace art::sound {
namespace {

// One hoof on hard dirt: a hollow knock (two resonances), a low body thump and a little grit.
Samples Clop(Rng& rng, float weight) {
    Samples knock = Noise(0.12f, rng);
    Samples hi = knock;
    BandPass(knock, rng.Range(780, 900), 9);
    BandPass(hi, rng.Range(1900, 2300), 7);
    Mix(knock, hi, 0, 0.45f);
    Percussive(knock, 0.001f, 0.07f);
    const float f0 = rng.Range(105, 125);
    Samples thump = Sine(0.16f, [f0](float t) { return f0 * (1.0f - 0.35f * std::min(1.0f, t / 0.1f)); });
    Percussive(thump, 0.002f, 0.12f);
    Samples grit = Noise(0.05f, rng);
    HighPass(grit, 3000);
    Percussive(grit, 0.0f, 0.03f);
    Samples out;
    Mix(out, knock, 0, 1.0f);
    Mix(out, thump, 0, 0.9f * weight);
    Mix(out, grit, 0, 0.15f);
    return out;
}

// A gait: hoof hits at the given beats of a stride, strides repeated, wrapped into a seamless loop.
ClipSamples Gait(std::uint64_t seed, float stride, int strides, std::initializer_list<float> beats,
                 float weight, float dust) {
    Rng rng(seed);
    Samples loop;
    for (int s = 0; s < strides; ++s) {
        int i = 0;
        for (float b : beats) {
            const float at = (static_cast<float>(s) + b) * stride + rng.Range(-0.006f, 0.006f);
            // The leading hoof of each stride lands a touch harder.
            Mix(loop, Clop(rng, weight), std::max(0.0f, at), (i == 0 ? 1.0f : 0.8f) * rng.Range(0.85f, 1.0f));
            ++i;
        }
    }
    const float length = stride * static_cast<float>(strides);
    if (dust > 0) {
        Samples d = BrownNoise(length, rng);
        LowPass(d, 900);
        Tremolo(d, 1.0f / stride, 0.6f);
        Mix(loop, d, 0, dust);
    }
    WrapLoop(loop, length);
    Normalize(loop, 0.8f);
    return ToClip(loop);
}

// A nasal breath: noise through the nostrils' resonance, fluttering.
Samples Breath(Rng& rng, float seconds, float centre, float flutter) {
    Samples s = Noise(seconds, rng);
    BandPass(
        s, [centre](float t) { return centre * (1.0f - 0.25f * t); }, 2.5f);
    Samples body = s;
    LowPass(body, 500);
    Mix(s, body, 0, 1.5f);
    if (flutter > 0) Tremolo(s, flutter, 0.7f);
    return s;
}

// A voiced call: a buzzy source gliding along `pitch`, shaped by two formants, with vibrato.
Samples Voice(float seconds, std::function<float(float)> pitch, float vibrato, float f1, float f2) {
    Samples src = Saw(seconds, [pitch, vibrato](float t) {
        return pitch(t) * (1.0f + vibrato * std::sin(2 * 3.14159f * 7.5f * t) * std::min(1.0f, t * 3));
    });
    Samples a = src, b = src;
    BandPass(a, f1, 5);
    BandPass(b, f2, 6);
    Samples out;
    Mix(out, a, 0, 1.0f);
    Mix(out, b, 0, 0.6f);
    LowPass(out, 4500);
    return out;
}

ClipSamples Snort() {
    Rng rng(11);
    Samples s = Breath(rng, 0.55f, 1200, 28);
    Swell(s, 0.03f, 0.3f);
    Samples second = Breath(rng, 0.3f, 1000, 35);
    Swell(second, 0.02f, 0.2f);
    Mix(s, second, 0.5f, 0.6f);
    return Finish(s, 0.75f);
}

ClipSamples Nicker() {
    Rng rng(12);
    // A low, throaty ripple: the voice pulsed a dozen times a second.
    Samples v = Voice(
        0.7f, [](float t) { return 135.0f - 25.0f * t; }, 0.01f, 420, 1100);
    Tremolo(v, 11, 0.85f);
    Samples b = Breath(rng, 0.7f, 700, 11);
    Mix(v, b, 0, 0.25f);
    Swell(v, 0.05f, 0.35f);
    return Finish(v, 0.7f);
}

ClipSamples Whinny() {
    Rng rng(13);
    // Rises sharply, shakes high, and falls away into a breathy tail.
    const auto pitch = [](float t) {
        if (t < 0.15f) return 500.0f + 2400.0f * t;
        if (t < 0.75f) return 860.0f - 120.0f * (t - 0.15f);
        return 790.0f - 420.0f * (t - 0.75f);
    };
    Samples v = Voice(1.3f, pitch, 0.035f, 950, 2300);
    Tremolo(v, 14, 0.35f);
    Samples b = Breath(rng, 1.3f, 1500, 0);
    Mix(v, b, 0, 0.12f);
    Swell(v, 0.06f, 0.55f);
    return Finish(v, 0.7f);
}

ClipSamples JumpGrunt() {
    Rng rng(14);
    // The effort of the leap: a short, low exhale through the nose.
    Samples b = Breath(rng, 0.28f, 850, 0);
    Samples v = Voice(
        0.28f, [](float t) { return 160.0f - 60.0f * t; }, 0, 380, 900);
    Mix(b, v, 0, 0.5f);
    Percussive(b, 0.015f, 0.25f);
    return Finish(b, 0.75f);
}

ClipSamples LandThud() {
    Rng rng(15);
    Samples boom = Sine(0.35f, [](float t) { return 78.0f - 30.0f * std::min(1.0f, t / 0.2f); });
    Percussive(boom, 0.002f, 0.3f);
    Samples dirt = Noise(0.3f, rng);
    LowPass(dirt, 700);
    Percussive(dirt, 0.001f, 0.2f);
    Samples out;
    Mix(out, boom, 0, 1.0f);
    Mix(out, dirt, 0, 1.2f);
    Mix(out, Clop(rng, 1.3f), 0.0f, 0.6f);
    Mix(out, Clop(rng, 1.3f), 0.035f, 0.5f);
    return Finish(out, 0.85f);
}

ClipSamples DashWhoosh() {
    Rng rng(16);
    Samples s = Noise(0.65f, rng);
    // The band sweeps up as the air rushes past, then falls away behind.
    BandPass(
        s, [](float t) { return t < 0.25f ? 300.0f + 8000.0f * t : 2300.0f - 2200.0f * (t - 0.25f); }, 1.6f);
    Swell(s, 0.22f, 0.4f);
    return Finish(s, 0.75f);
}

ClipSamples HurtSqueal() {
    Rng rng(17);
    Samples v = Voice(
        0.5f, [](float t) { return 1050.0f + 300.0f * t - 900.0f * t * t; }, 0.05f, 1200, 2800);
    Samples b = Breath(rng, 0.5f, 1800, 0);
    Mix(v, b, 0, 0.2f);
    Swell(v, 0.02f, 0.3f);
    return Finish(v, 0.7f);
}

void Register(ClipLibrary& lib) {
    // Walk: four beats, evenly spaced, about one stride a second.
    lib.Define("hoof_walk", [] { return Gait(1, 0.9f, 2, {0.0f, 0.25f, 0.5f, 0.75f}, 0.8f, 0.0f); });
    // Gallop: three quick beats and the moment of suspension.
    lib.Define("hoof_run", [] { return Gait(2, 0.42f, 4, {0.0f, 0.13f, 0.26f}, 1.1f, 0.08f); });
    lib.Define("horse_snort", Snort);
    lib.Define("horse_nicker", Nicker);
    lib.Define("horse_whinny", Whinny);
    lib.Define("jump_grunt", JumpGrunt);
    lib.Define("land_thud", LandThud);
    lib.Define("dash_whoosh", DashWhoosh);
    lib.Define("horse_hurt", HurtSqueal);
}

}  // namespace

SUNDOWN_REGISTER_CLIPS(Register);

}  // namespace art::sound
