#pragma once
// The frame clock as game code reads it: the current engine's FrameClock (see there for what each
// value means). Without an engine every accessor reads neutral: no time passed, scale 1, frame 0, the
// default fixed step.
#include "platform/FrameClock.h"

#include <cstdint>

struct Time {
    static float deltaTime() { return Clock().deltaTime(); }
    static float unscaledDeltaTime() { return Clock().unscaledDeltaTime(); }
    static float fixedDeltaTime() { return Clock().fixedDeltaTime(); }
    static float time() { return Clock().time(); }                  // scaled seconds since start
    static float unscaledTime() { return Clock().unscaledTime(); }  // unscaled seconds since start
    // Unscaled, uncapped; deterministic in headless runs.
    static float realtimeSinceStartup() { return Clock().realtimeSinceStartup(); }
    static float timeScale() { return Clock().timeScale(); }
    static std::int64_t frameCount() { return Clock().frameCount(); }  // frames completed before this one
    static std::uint64_t timeScaleWrites() { return Clock().timeScaleWrites(); }  // see FrameClock

    // On the current engine's clock; does nothing without an engine.
    static void SetTimeScale(float scale);

    static constexpr float kMaxFrameDelta = FrameClock::kMaxFrameDelta;

private:
    friend class Engine;
    // Read many times a frame by game code, so kept at hand rather than asked of the engine: the
    // current engine's clock (the engine sets it as engines come and go), or none.
    static const FrameClock& Clock() { return current_ ? *current_ : kNeutral; }
    static inline FrameClock* current_ = nullptr;
    static inline const FrameClock kNeutral{};
};
