#pragma once
// The frame clock as game code reads it: the current engine's FrameClock (see there for what each
// value means). Without an engine every accessor reads neutral: no time passed, scale 1, frame 0, the
// default fixed step.
#include "platform/FrameClock.h"

#include <cstdint>

struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float time();                  // scaled seconds since start
    static float unscaledTime();          // unscaled seconds since start
    static float realtimeSinceStartup();  // unscaled, uncapped; deterministic in headless runs
    static float timeScale();
    static std::int64_t frameCount();        // frames completed before this one
    static std::uint64_t timeScaleWrites();  // see FrameClock::timeScaleWrites

    // On the current engine's clock; does nothing without an engine.
    static void SetTimeScale(float scale);

    static constexpr float kMaxFrameDelta = FrameClock::kMaxFrameDelta;
};
