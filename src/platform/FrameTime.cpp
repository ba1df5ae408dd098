#include "platform/FrameTime.h"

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
