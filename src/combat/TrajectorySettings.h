#pragma once
// How a ranged weapon turns the pull into a launch speed and how far its preview reaches.
#include "platform/Fields.h"

struct TrajectorySettings {
    float forceMultiplier = 6;     // launch speed per world unit of pull
    float simulationDuration = 0;  // seconds of flight the preview covers
    float spaceBtwPoints = 0;      // seconds between two preview points
    float hitDelay = 0.5f;         // carried with the asset; nothing reads it
    bool drawTrajectory = false;   // carried with the asset; the ranged attack's showTrajectory decides

    void Describe(Fields& f) {
        f("forceMultiplier", forceMultiplier)("simulationDuration", simulationDuration);
        f("spaceBtwPoints", spaceBtwPoints)("hitDelay", hitDelay)("drawTrajectory", drawTrajectory);
    }
};
