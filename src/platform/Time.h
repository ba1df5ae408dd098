#pragma once
// Frame clock. The engine writes these once per frame (and per fixed step); game code reads them.
// `deltaTime` and `time` are scaled by `timeScale`; the unscaled values are not. Inside FixedUpdate
// `deltaTime` is `fixedDeltaTime`.
#include <cstdint>

struct Time {
    static inline float deltaTime = 0;
    static inline float unscaledDeltaTime = 0;
    static inline float fixedDeltaTime = 0.02f;
    static inline float time = 0;                 // scaled seconds since start
    static inline float unscaledTime = 0;         // unscaled seconds since start
    static inline float realtimeSinceStartup = 0; // unscaled; deterministic in headless runs
    static inline float timeScale = 1;
    static inline std::int64_t frameCount = 0;    // frames completed before this one

    static constexpr float kMaxFrameDelta = 1.0f / 3.0f;
};
