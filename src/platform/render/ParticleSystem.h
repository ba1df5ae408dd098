#pragma once
// A pooled particle emitter. Play starts emitting: a burst at once, then `rateOverTime` particles a
// second and `rateOverDistance` for every world unit the emitter moves, each scaled by its
// multiplier (game code drives the multipliers, e.g. dust by speed). A non-looping system emits for
// `duration` seconds. Stop ends emission; particles already out live their lifetime. isPlaying is
// true from Play until Stop, or for a non-looping system until its duration is over and its last
// particle has died. Play while still emitting changes nothing; after that it starts afresh.
//
// Particles get a lifetime, speed and size picked between the two values of each range, a direction
// within `spread` degrees of `direction` (degrees in the emitter's space, 90 = up, mirrored with a
// negative x scale), and over their life blend startColor -> endColor and grow by endSizeScale.
// playOnAwake plays the system each time it is enabled; disabling it stops and clears it.
// They simulate in scaled time in LateUpdate, in world space (left behind as the emitter moves)
// unless simulateInWorldSpace is off. The pool holds maxParticles; nothing is allocated per frame.
#include "platform/render/DrawTransform.h"
#include "platform/render/Renderer.h"

#include <cstdint>
#include <string>
#include <vector>

struct Sprite;

class ParticleSystem : public Renderer {
    SUNDOWN_COMPONENT(ParticleSystem)

    struct Emission {
        float rateOverTime = 10;
        float rateOverDistance = 0;
        float rateOverTimeMultiplier = 1;
        float rateOverDistanceMultiplier = 1;
        int burstCount = 0;  // emitted at Play
        void Describe(Fields& f);
    };

    bool playOnAwake = true;
    bool looping = true;
    float duration = 1;
    Vec2 startLifetime{0.6f, 1.0f};  // seconds, min..max
    Vec2 startSpeed{1, 2};           // units per second
    Vec2 startSize{0.2f, 0.35f};     // diameter, units
    float endSizeScale = 1.5f;
    Color startColor = Color::White();
    Color endColor = Color::Hex(0xFFFFFF, 0);
    float direction = 90;
    float spread = 30;
    float shapeRadius = 0;  // particles start within this distance of the emitter
    float gravityModifier = 0;
    float drag = 0;  // fraction of speed lost per second
    bool simulateInWorldSpace = true;
    bool alignToVelocity = false;  // turn each particle's sprite along its motion (streaks)
    std::string sprite;            // empty: plain round particles
    int maxParticles = 100;
    Emission emission;

    void Play();
    void Stop();
    void Clear();
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return alive_; }

    Bounds bounds() const override;
    void Draw(DrawContext& context) override;
    void Describe(Fields& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Particle {
        Vec2 position, velocity;
        float age, lifetime, size;
    };
    float RandomRange(Vec2 range);
    void Spawn(Vec2 emitterAt, const DrawTransform& toWorld);
    void EnsurePool();

    std::vector<Particle> pool_;
    int alive_ = 0;
    bool playing_ = false, emitting_ = false;
    float elapsed_ = 0, timeCarry_ = 0, distanceCarry_ = 0;
    Vec2 lastEmitterAt_;
    Bounds bounds_;      // of the living, at the last LateUpdate
    bool empty_ = true;  // none were living then
    std::uint32_t rng_ = 0;
    mutable std::string resolvedName_;
    mutable const Sprite* resolved_ = nullptr;
};
