#pragma once
// How long each frame is, as a driver chosen once per run: the real time frames take (a window,
// where vsync paces them and the engine caps a long one) or a fixed delta (headless runs, which are
// deterministic because of it).
#include "platform/FrameClock.h"

#include <chrono>
#include <memory>
#include <vector>

class FrameTime {
public:
    virtual ~FrameTime() = default;
    // The delta of the frame about to run.
    virtual float Next() = 0;
    // Unscaled seconds since start at the end of that frame.
    virtual double FrameEnd() const = 0;
};

class FixedFrameTime : public FrameTime {
public:
    explicit FixedFrameTime(double delta) : delta_(delta) {}
    float Next() override;
    double FrameEnd() const override { return static_cast<double>(frames_) * delta_; }

private:
    double delta_;
    long long frames_ = 0;
};

// A recording's deltas, one per frame; then those of `after`. Replays are exact because of it.
class RecordedFrameTime : public FrameTime {
public:
    RecordedFrameTime(std::vector<float> deltas, const FrameClock& clock, std::unique_ptr<FrameTime> after)
        : deltas_(std::move(deltas)), clock_(&clock), after_(std::move(after)) {}
    float Next() override;
    double FrameEnd() const override { return end_; }

private:
    std::vector<float> deltas_;
    std::size_t next_ = 0;
    const FrameClock* clock_;
    std::unique_ptr<FrameTime> after_;
    double end_ = 0;
};

class RealFrameTime : public FrameTime {
public:
    // `clock` is the clock of the engine the frames go to.
    explicit RealFrameTime(const FrameClock& clock) : clock_(&clock) {}
    float Next() override;  // the first frame is measured from its own start: 0
    double FrameEnd() const override { return end_; }

private:
    const FrameClock* clock_;
    std::chrono::steady_clock::time_point last_{};
    double end_ = 0;
};
