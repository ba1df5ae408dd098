#pragma once
// Races the player against their best run of the level: the rider's pieces drawn again, translucent,
// from the best run's ghost track, in step with the race timer (the ghost sets off when the player
// does). The ghost is drawing only: no bodies, colliders or sounds, so it never touches the
// player's world, and it is gone once its run is over. A toggle switches ghosts off and on, kept in
// the preference store ("GhostsEnabled", 1 when absent).
//
// A saved run that cannot be read, or that was recorded with other content, gives one warning and
// the level plays without a ghost.
#include "platform/Component.h"
#include "platform/Math.h"
#include "race/GhostTrack.h"

#include <vector>

class RaceTimer;
class SceneObject;
class Toggle;

class GhostRider : public Component {
    SUNDOWN_COMPONENT(GhostRider)
public:
    static constexpr const char* PrefKey = "GhostsEnabled";

    RaceTimer* raceTimer = nullptr;  // found in the scene when empty
    Toggle* ghostToggle = nullptr;   // shows the setting; its changes call SetGhostsEnabled
    Color ghostColor{0.8f, 0.9f, 1.0f, 0.42f};
    int sortingOffset = -30;  // behind the player's rider

    static bool GhostsEnabled();
    void SetGhostsEnabled(bool enabled);

    bool HasGhost() const { return ghostRoot != nullptr; }
    SceneObject* GhostRoot() const { return ghostRoot; }

    void Describe(Fields& f) override;
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    bool LoadTrack();
    void Build();

    GhostTrack track;
    bool trackLoaded = false, ghostFinished = false;
    SceneObject* ghostRoot = nullptr;
    std::vector<SceneObject*> ghostNodes;
    std::vector<GhostTrack::Pose> poses;
};
