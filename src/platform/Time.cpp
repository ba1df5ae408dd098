#include "platform/Time.h"

#include "platform/Engine.h"

namespace {
const FrameClock kNeutral;

const FrameClock& Clock() {
    const Engine* e = Engine::Current();
    return e ? e->clock() : kNeutral;
}
}  // namespace

float Time::deltaTime() { return Clock().deltaTime(); }
float Time::unscaledDeltaTime() { return Clock().unscaledDeltaTime(); }
float Time::fixedDeltaTime() { return Clock().fixedDeltaTime(); }
float Time::time() { return Clock().time(); }
float Time::unscaledTime() { return Clock().unscaledTime(); }
float Time::realtimeSinceStartup() { return Clock().realtimeSinceStartup(); }
float Time::timeScale() { return Clock().timeScale(); }
std::int64_t Time::frameCount() { return Clock().frameCount(); }
std::uint64_t Time::timeScaleWrites() { return Clock().timeScaleWrites(); }

void Time::SetTimeScale(float scale) {
    if (Engine* e = Engine::Current()) e->clock().SetTimeScale(scale);
}
