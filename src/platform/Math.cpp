#include "platform/Math.h"

namespace Mathf {

int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }  // default mode: half to even

float DeltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d <= -180.0f) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// One axis of the vector form below.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
    Vec3 v{velocity, 0, 0};
    Vec3 r = SmoothDamp(Vec3{current, 0, 0}, Vec3{target, 0, 0}, v, smoothTime, maxSpeed, dt);
    velocity = v.x;
    return r.x;
}

// A critically damped spring (omega = 2 / smoothTime) stepped exactly for a target that holds still
// over the step, with the overshoot guard that keeps it from passing the target.
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float dt) {
    if (!(dt > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = std::exp(-x);
    Vec3 change = current - target;
    Vec3 originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    float len = change.Length();
    if (len > maxChange && len > 0) change = change * (maxChange / len);
    target = current - change;
    Vec3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * decay;
    Vec3 result = target + (change + temp) * decay;
    // Past the target: stop on it.
    Vec3 toTarget = originalTarget - current, past = result - originalTarget;
    if (toTarget.x * past.x + toTarget.y * past.y + toTarget.z * past.z > 0) {
        result = originalTarget;
        velocity = (result - originalTarget) / dt;
    }
    return result;
}

}  // namespace Mathf

int Mathf::TruncateToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
