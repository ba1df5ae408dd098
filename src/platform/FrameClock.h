#pragma once
// An engine's frame clock. The engine advances it once per frame and per fixed step; game code reads
// it through Time's accessors, which look at the current engine's clock (so nested engines, as tests
// make them, each keep their own time).
//
// `deltaTime` and `time` are scaled by `timeScale`; the unscaled values are not. Inside a fixed step
// `deltaTime` is `fixedDeltaTime`. Sums are kept in double so long runs do not drift; the readers
// get floats.
#include <cstdint>

class FrameClock {
public:
    static constexpr float kMaxFrameDelta = 1.0f / 3.0f;
    static constexpr float kDefaultFixedDelta = 0.02f;

    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    float time() const { return static_cast<float>(time_); }
    float unscaledTime() const { return static_cast<float>(unscaledTime_); }
    float realtimeSinceStartup() const { return static_cast<float>(realtime_); }
    float timeScale() const { return timeScale_; }
    std::int64_t frameCount() const { return frameCount_; }  // frames completed before this one
    // How far time has run into the next fixed step, 0..1: what this frame's steps left in the
    // accumulator over the step length. Interpolating bodies are drawn that far from their
    // previous step's pose to their last one.
    float stepFraction() const;

    double timeExact() const { return time_; }
    double realtimeExact() const { return realtime_; }

    // Everything the clock carries from frame to frame, so a recorded run can start again from the
    // same clock (same physics step phase, same times).
    struct State {
        double time = 0, unscaledTime = 0, realtime = 0, accumulator = 0;
        float timeScale = 1;
        std::int64_t frameCount = 0;
    };
    State state() const { return {time_, unscaledTime_, realtime_, accumulator_, timeScale_, frameCount_}; }
    // The state as this frame found it, before BeginFrame advanced it.
    const State& frameStartState() const { return frameStart_; }
    // The frame's delta as handed to BeginFrame, before the cap.
    float realDelta() const { return realDelta_; }
    // Between frames only.
    void Restore(const State& s);

    // A negative or non-finite scale reads as 0 from the next frame on.
    void SetTimeScale(float scale) {
        timeScale_ = scale;
        ++timeScaleWrites_;
    }
    // How many times the scale was set: whoever pauses can tell on resuming whether someone else
    // set it meanwhile (and then leave it as they did), even when the value stayed the same.
    std::uint64_t timeScaleWrites() const { return timeScaleWrites_; }

    // Starts a frame of `realDelta` seconds (capped at kMaxFrameDelta for the game clocks).
    void BeginFrame(float realDelta);
    // True while another fixed step is due; the step's `deltaTime` is `fixedDeltaTime` until EndSteps.
    bool NextFixedStep();
    void EndSteps();
    void EndFrame() { ++frameCount_; }

private:
    float deltaTime_ = 0, unscaledDeltaTime_ = 0, fixedDeltaTime_ = kDefaultFixedDelta;
    float timeScale_ = 1, frameDelta_ = 0, realDelta_ = 0;
    double time_ = 0, unscaledTime_ = 0, realtime_ = 0, accumulator_ = 0;
    std::int64_t frameCount_ = 0;
    std::uint64_t timeScaleWrites_ = 0;
    State frameStart_;
};
