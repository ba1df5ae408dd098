/*
 * Hands out each frame's delta and, for measured and recorded frames, works out its end from the
 * clock before that advances.
 */
#include "platform/FrameTime.h"

#include <algorithm>

float FixedFrameTime::Next() {
    ++frames_;
    return static_cast<float>(delta_);
}

float RealFrameTime::Next() {
    const auto now = std::chrono::steady_clock::now();
    if (last_ == std::chrono::steady_clock::time_point{}) last_ = now;
    const float delta = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    end_ = clock_->unscaledTime() + delta;
    return delta;
}

float RecordedFrameTime::Next() {
    const float delta = next_ < deltas_.size() ? deltas_[next_++] : after_->Next();
    // Capped as BeginFrame caps it, so both agree.
    end_ = clock_->unscaledTime() + std::min(delta, FrameClock::kMaxFrameDelta);
    return delta;
}
