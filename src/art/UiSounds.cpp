// The screens' sounds: button clicks, the win flourish and the lose sting.
#include "art/SoundKit.h"
#include "platform/audio/ClipLibrary.h"

#include <cmath>

namespace art::sound {
namespace {

ClipSamples Click() {
    Rng rng(31);
    Samples tick = Noise(0.03f, rng);
    BandPass(tick, 2600, 5);
    Percussive(tick, 0.0f, 0.02f);
    Samples body = Sine(0.05f, [](float) { return 720.0f; });
    Percussive(body, 0.001f, 0.04f);
    Mix(tick, body, 0, 0.6f);
    Normalize(tick, 0.5f);
    Declick(tick, 0.001f);
    return ToClip(tick);
}

// A strummed chord on a plucked string, low to high.
Samples Strum(Rng& rng, std::initializer_list<int> notes, float seconds) {
    Samples out;
    float at = 0;
    for (int n : notes) {
        Samples s = Pluck(seconds, Hz(n), 0.3f, 0.6f, rng);
        Percussive(s, 0.0f, seconds);
        Mix(out, s, at, 0.5f);
        at += 0.018f;
    }
    return out;
}

ClipSamples WinFlourish() {
    Rng rng(32);
    Samples out;
    // A rising run over G major, landing on a full chord with a bell on top.
    float at = 0;
    for (int n : {55, 59, 62, 67, 71}) {
        Samples s = Pluck(0.5f, Hz(n), 0.4f, 0.7f, rng);
        Percussive(s, 0.0f, 0.45f);
        Mix(out, s, at, 0.6f);
        at += 0.09f;
    }
    Mix(out, Strum(rng, {43, 50, 55, 59, 62, 67}, 1.4f), at, 1.0f);
    Samples bell = Sine(1.2f, [](float) { return Hz(79); });
    Percussive(bell, 0.005f, 1.1f);
    Mix(out, bell, at, 0.25f);
    LowPass(out, 6000);
    return Finish(out, 0.75f);
}

ClipSamples LoseSting() {
    // A muted horn falling by semitones, the last note sagging: wah, wah, wah-waah.
    Samples out;
    const int notes[] = {58, 57, 56, 55};
    float at = 0;
    for (int i = 0; i < 4; ++i) {
        const float f = Hz(notes[i]);
        const bool last = i == 3;
        const float len = last ? 0.9f : 0.32f;
        Samples s = Saw(len, [f, last](float t) {
            return f * (last ? 1.0f - 0.03f * t + 0.012f * std::sin(2 * 3.14159f * 5 * t) : 1.0f);
        });
        LowPass(s, 900);
        BandPass(
            s, [len](float t) { return 500.0f + 700.0f * std::sin(3.14159f * std::min(1.0f, t / len)); },
            1.2f);
        Swell(s, 0.04f, last ? 0.4f : 0.08f);
        Mix(out, s, at, 1.0f);
        at += last ? 0.0f : 0.36f;
    }
    return Finish(out, 0.7f);
}

void Register(ClipLibrary& lib) {
    lib.Define("ui_click", Click);
    lib.Define("win_flourish", WinFlourish);
    lib.Define("lose_sting", LoseSting);
}

}  // namespace

SUNDOWN_REGISTER_CLIPS(Register);

}  // namespace art::sound
