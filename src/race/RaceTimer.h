#pragma once
// Times a level's run, from the first rider input (a move, run, jump or dash, or a gesture on the
// drag panel) to the level's end, in scaled seconds, so a paused game stops the clock. While it
// runs it records the rider's drawn pose (GhostTrack); a won run faster than the level's best is
// saved as the new best, recording and ghost track together (BestRuns). A replayed run
// (`sundown --replay`) is timed but never saved: it is not the player's.
#include "platform/Component.h"
#include "platform/Event.h"
#include "race/GhostTrack.h"

#include <optional>
#include <string>

class AnimalController;

class RaceTimer : public Component {
    SUNDOWN_COMPONENT(RaceTimer)
public:
    AnimalController* animalController = nullptr;  // found in the scene when empty
    SceneObject* trackRoot = nullptr;              // whose pose the ghost shows; the rider's root when empty

    // Scaled seconds since the first rider input: 0 before it, frozen at the level's end.
    float Elapsed() const;
    bool Started() const { return started; }
    bool Finished() const { return finished; }
    // The run's time once finished (0 for a level ended before any input).
    float RunTime() const { return runTime; }
    // The level's best before this run ended, or this run's own when it was a new best.
    std::optional<float> BestTime() const;
    bool IsNewBest() const { return isNewBest; }

    // Stops the clock; a won run that beats the best is saved. Only the first call counts.
    void Finish(bool isWin);

    // "23.45 s": how the panel and the log show a time.
    static std::string FormatTime(float seconds);

    void Describe(Fields& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    bool RiderCommanded() const;
    void Begin();

    bool started = false, finished = false, isNewBest = false;
    bool gestured = false;  // a drag or tap on the panel since the level started
    float startTime = 0, runTime = 0, bestTime = -1;
    GhostTrack track;
    Subscription dragSubscription, swipeSubscription;
};
