/*
 * Moves a run from waiting to running to finished, held in the flags started and finished.
 * LateUpdate polls for the rider's first command and calls Begin, then samples the pose on later
 * frames. Finish freezes the time and, for a win, goes through a chain of early returns that ends
 * in BestRuns::Save. Awake has to read the stored best before Finish compares against it.
 */
#include "race/RaceTimer.h"

#include "input/DragInput.h"
#include "platform/Fields.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "platform/content/SceneManager.h"
#include "race/BestRuns.h"
#include "rider/AnimalController.h"
#include "rider/AnimalMotor.h"

#include <fmt/format.h>

SUNDOWN_REGISTER_COMPONENT(RaceTimer);

void RaceTimer::Describe(Fields& f) {
    f("animalController", animalController)("trackRoot", trackRoot);
    f("started", started, FieldUse::State)("finished", finished, FieldUse::State);
    f("runTime", runTime, FieldUse::State)("bestTime", bestTime, FieldUse::State);
    f("isNewBest", isNewBest, FieldUse::State);
    f.Property("elapsed", Elapsed());
}

void RaceTimer::Awake() {
    if (!animalController)
        if (const SceneManager* scenes = SceneManager::Current())
            animalController = scenes->FindObjectOfType<AnimalController>();
    // Runs after the lookup above, so a controller just found also supplies the root.
    if (!trackRoot && animalController) trackRoot = &animalController->gameObject();
    if (const auto best = BestRuns::BestTime(gameObject().scene().name())) bestTime = *best;
}

void RaceTimer::OnEnable() {
    dragSubscription = DragInput::OnDragEvent.Subscribe([this](bool) { gestured = true; });
    swipeSubscription = DragInput::OnSwipe.Subscribe([this](SwipeDirection) { gestured = true; });
}

void RaceTimer::OnDisable() {
    dragSubscription.Reset();
    swipeSubscription.Reset();
}

float RaceTimer::Elapsed() const {
    if (!started) return 0;
    return finished ? runTime : Time::time() - startTime;
}

std::optional<float> RaceTimer::BestTime() const {
    return bestTime >= 0 ? std::optional<float>(bestTime) : std::nullopt;
}

std::string RaceTimer::FormatTime(float seconds) { return fmt::format("{:.2f} s", seconds); }

// Only horizontal steering counts, so InputMove.y alone does not start the clock. A gesture is
// tested first and needs no controller.
bool RaceTimer::RiderCommanded() const {
    if (gestured) return true;
    if (!animalController) return false;
    if (animalController->InputMove.x != 0 || animalController->InputMoveModifier) return true;
    const AnimalMotor* motor = animalController->animalMotor;
    return motor && (motor->InputJump || motor->InputDash);
}

void RaceTimer::Begin() {
    started = true;
    startTime = Time::time();
    if (trackRoot) {
        track.Begin(trackRoot->transform());
        track.Capture(0);
    }
}

void RaceTimer::LateUpdate() {
    if (finished) return;
    if (!started) {
        if (RiderCommanded()) Begin();
        return;
    }
    // After the frame's animation: the pose the player sees.
    const float t = Elapsed();
    if (track.recording() && t >= track.duration() + track.interval()) track.Capture(t);
}

void RaceTimer::Finish(bool isWin) {
    if (finished) return;
    // Read before finished is set: after that Elapsed returns runTime itself, which is still 0
    // here.
    runTime = Elapsed();
    finished = true;
    if (!isWin || !started) return;
    track.Capture(runTime);
    const std::string level = gameObject().scene().name();
    // A tie keeps the old best: 23.45 against 23.45 returns. A negative bestTime means none is
    // known, so the winning time then passes.
    if (bestTime >= 0 && runTime >= bestTime) return;
    const Input& input = Input::Current();
    if (input.replaying()) {
        Log::Info("RaceTimer: a replayed run sets no best time.", &gameObject());
        return;
    }
    const InputRecording* recording = input.recording();
    if (!recording) return;
    // A copy, so the track section goes into the saved run and not into the input's own recording.
    InputRecording run = *recording;
    run.sections[BestRuns::kSection] = track.Encode();
    if (!BestRuns::Save(level, runTime, std::move(run))) return;
    // Reached only when Save reports success, so a run that was not stored is not announced as a
    // new best.
    isNewBest = true;
    bestTime = runTime;
    Log::Info(fmt::format("RaceTimer: new best time on {}: {}", level, FormatTime(runTime)), &gameObject());
}
