/*
 * Turns real frame deltas into capped, scaled game time and pays that time out in fixed steps
 * through an accumulator. BeginFrame fills it, NextFixedStep drains it until it returns false, and
 * EndSteps then puts the frame's own delta back.
 */
#include "platform/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kStepSlack = 1e-6;  // absorbs float rounding so 60 frames of 1/60 s make 50 steps
}  // namespace

void FrameClock::BeginFrame(float realDelta) {
    frameStart_ = state();
    // Written as a negated comparison so that NaN is caught too; once added, it would stay in the
    // sums.
    if (!(realDelta >= 0) || !std::isfinite(realDelta)) realDelta = 0;
    realDelta_ = realDelta;
    if (!(timeScale_ >= 0) || !std::isfinite(timeScale_)) timeScale_ = 0;
    const float dt = std::min(realDelta, kMaxFrameDelta);
    unscaledDeltaTime_ = dt;
    frameDelta_ = deltaTime_ = dt * timeScale_;
    time_ += static_cast<double>(dt) * timeScale_;
    unscaledTime_ += dt;
    realtime_ += realDelta;
    accumulator_ += static_cast<double>(dt) * timeScale_;
}

bool FrameClock::NextFixedStep() {
    const double step = fixedDeltaTime_;
    if (!(step > 0 && accumulator_ + kStepSlack >= step)) return false;
    accumulator_ -= step;
    deltaTime_ = fixedDeltaTime_;
    return true;
}

float FrameClock::stepFraction() const {
    if (!(fixedDeltaTime_ > 0)) return 1;
    return static_cast<float>(std::clamp(accumulator_ / fixedDeltaTime_, 0.0, 1.0));
}

void FrameClock::EndSteps() {
    // The slack lets a step take slightly more than was there.
    if (accumulator_ < 0) accumulator_ = 0;
    deltaTime_ = frameDelta_;
}

void FrameClock::Restore(const State& s) {
    time_ = s.time;
    unscaledTime_ = s.unscaledTime;
    realtime_ = s.realtime;
    accumulator_ = s.accumulator;
    timeScale_ = s.timeScale;
    frameCount_ = s.frameCount;
    frameStart_ = s;
}
