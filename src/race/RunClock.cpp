/*
 * Turns the timer's float seconds into whole hundredths, splits them into digits and writes only
 * the labels that changed. LateUpdate does this from the timer's state, and Awake calls it once up
 * front. shownCentis and shown remember what was last written, so they have to change together
 * with the labels.
 */
#include "race/RunClock.h"

#include "platform/Fields.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/content/SceneManager.h"
#include "platform/ui/Text.h"
#include "race/RaceTimer.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

SUNDOWN_REGISTER_COMPONENT(RunClock);

namespace {

RunClock::Digits Split(long centis) {
    const long seconds = centis / 100 % 60;
    return {centis / 6000,
            {static_cast<int>(seconds / 10), static_cast<int>(seconds % 10),
             static_cast<int>(centis / 10 % 10), static_cast<int>(centis % 10)}};
}

// Rounded once, before the split, so a carry reaches every place: 59.996 gives 6000 and shows
// 1:00.00, not 0:60.00. Negative times count as 0, which keeps the digits within 0 to 9.
long Centis(float seconds) { return std::lround(std::max(seconds, 0.0f) * 100.0); }

}  // namespace

std::string RunClock::Format(float seconds) {
    const Digits c = Split(Centis(seconds));
    return fmt::format("{}:{}{}.{}{}", c.minutes, c.digits[0], c.digits[1], c.digits[2], c.digits[3]);
}

void RunClock::Describe(Fields& f) {
    f("raceTimer", raceTimer)("display", display)("minutesText", minutesText)("digitTexts", digitTexts);
    f.Property("shown", display && display->activeSelf());
    f.Property("time", raceTimer ? Format(raceTimer->Elapsed()) : std::string());
}

void RunClock::Awake() {
    if (!raceTimer)
        if (const SceneManager* scenes = SceneManager::Current())
            raceTimer = scenes->FindObjectOfType<RaceTimer>();
    LateUpdate();  // hidden from the first frame drawn
}

void RunClock::LateUpdate() {
    const bool timed = raceTimer && raceTimer->Started() && !raceTimer->Finished();
    if (display && display->activeSelf() != timed) display->SetActive(timed);
    if (!timed) return;
    const long centis = Centis(raceTimer->Elapsed());
    if (centis == shownCentis) return;
    const Digits now = Split(centis);
    // The test for a negative shownCentis forces the first write: shown starts as all zeros, so a
    // 0 would otherwise pass for already written.
    if (minutesText && (shownCentis < 0 || now.minutes != shown.minutes))
        minutesText->text = std::to_string(now.minutes);
    // Fewer than four labels are accepted, and an empty entry is skipped.
    for (std::size_t i = 0; i < digitTexts.size() && i < now.digits.size(); ++i)
        if (digitTexts[i] && (shownCentis < 0 || now.digits[i] != shown.digits[i]))
            digitTexts[i]->text.assign(1, static_cast<char>('0' + now.digits[i]));
    shownCentis = centis;
    shown = now;
}
