// The weapons' and pickups' sounds: the bow's creaking draw and string twang, the arrow's thunk,
// the sword's swish and clang, and the pickups' chimes.
#include "art/SoundKit.h"
#include "platform/audio/ClipLibrary.h"

#include <cmath>

namespace art::sound {
namespace {

ClipSamples BowDraw() {
    Rng rng(21);
    // Wood and string under strain: stick-slip ticks that come faster as the bow bends.
    Samples s = Silence(0.75f);
    float t = 0.02f;
    while (t < 0.68f) {
        Samples tick = Noise(0.02f, rng);
        BandPass(tick, rng.Range(1300, 1800), 12);
        Percussive(tick, 0.0005f, 0.015f);
        Mix(s, tick, t, rng.Range(0.5f, 1.0f) * (0.4f + t));
        t += 0.045f - 0.04f * t + rng.Range(0.0f, 0.01f);
    }
    Samples groan = Saw(0.75f, [](float u) { return 95.0f + 30.0f * u; });
    BandPass(groan, 420, 4);
    Swell(groan, 0.3f, 0.15f);
    Mix(s, groan, 0, 0.25f);
    return Finish(s, 0.6f);
}

ClipSamples BowTwang() {
    Rng rng(22);
    Samples string = Pluck(0.6f, 98, 0.6f, 0.9f, rng);
    Percussive(string, 0.0f, 0.5f);
    Samples slap = Noise(0.04f, rng);
    BandPass(slap, 900, 2);
    Percussive(slap, 0.0f, 0.03f);
    Samples out;
    Mix(out, string, 0, 1.0f);
    Mix(out, slap, 0, 0.6f);
    LowPass(out, 5000);
    return Finish(out, 0.8f);
}

ClipSamples ArrowThunk() {
    Rng rng(23);
    Samples knock = Sine(0.2f, [](float t) { return 190.0f - 60.0f * std::min(1.0f, t * 8); });
    Percussive(knock, 0.001f, 0.12f);
    Samples wood = Noise(0.08f, rng);
    BandPass(wood, 1100, 6);
    Percussive(wood, 0.0f, 0.06f);
    // The shaft quivers after it sticks.
    Samples quiver = Sine(0.35f, [](float) { return 310.0f; });
    Tremolo(quiver, 38, 0.9f);
    Percussive(quiver, 0.01f, 0.3f);
    Samples out;
    Mix(out, knock, 0, 1.0f);
    Mix(out, wood, 0, 0.7f);
    Mix(out, quiver, 0.01f, 0.15f);
    return Finish(out, 0.8f);
}

ClipSamples SwordSwish() {
    Rng rng(24);
    Samples s = Noise(0.32f, rng);
    BandPass(
        s, [](float t) { return 700.0f + 9000.0f * t * (1.0f - t * 2.2f) + 600.0f; }, 2.2f);
    Swell(s, 0.12f, 0.16f);
    return Finish(s, 0.7f);
}

ClipSamples SwordClang() {
    Rng rng(25);
    // Steel rings in inharmonic partials, the high ones dying first.
    static constexpr float kPartials[][3] = {
        {523, 1.0f, 0.9f}, {1347, 0.6f, 0.6f}, {2211, 0.45f, 0.45f}, {3180, 0.3f, 0.3f}, {4390, 0.2f, 0.2f}};
    Samples out = Silence(1.0f);
    for (const auto& p : kPartials) {
        const float f = p[0] * rng.Range(0.995f, 1.005f);
        Samples partial = Sine(1.0f, [f](float) { return f; });
        Percussive(partial, 0.0005f, p[2]);
        Mix(out, partial, 0, p[1]);
    }
    Samples hit = Noise(0.03f, rng);
    HighPass(hit, 2500);
    Percussive(hit, 0.0f, 0.02f);
    Mix(out, hit, 0, 0.5f);
    return Finish(out, 0.6f);
}

// A soft bell: a fundamental with a quieter partial a little under a twelfth above.
Samples Bell(float freq, float seconds) {
    Samples a = Sine(seconds, [freq](float) { return freq; });
    Samples b = Sine(seconds, [freq](float) { return freq * 2.76f; });
    Percussive(a, 0.003f, seconds);
    Percussive(b, 0.002f, seconds * 0.4f);
    Mix(a, b, 0, 0.3f);
    return a;
}

ClipSamples Chime(std::initializer_list<int> notes, float step) {
    Samples out;
    float at = 0;
    for (int n : notes) {
        Mix(out, Bell(Hz(n), 0.7f), at, 0.8f);
        at += step;
    }
    return Finish(out, 0.7f);
}

void Register(ClipLibrary& lib) {
    lib.Define("bow_draw", BowDraw);
    lib.Define("bow_twang", BowTwang);
    lib.Define("arrow_thunk", ArrowThunk);
    lib.Define("sword_swish", SwordSwish);
    lib.Define("sword_clang", SwordClang);
    lib.Define("pickup_health", [] { return Chime({72, 76, 79, 84}, 0.07f); });
    lib.Define("pickup_stamina", [] { return Chime({79, 83, 86}, 0.06f); });
    lib.Define("pickup_ammo", [] { return Chime({76, 81}, 0.08f); });
}

}  // namespace

SUNDOWN_REGISTER_CLIPS(Register);

}  // namespace art::sound
