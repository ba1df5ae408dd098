#pragma once
// The run's clock on the HUD, "0:12.34" (minutes, seconds, hundredths), shown while a run is
// timed: from the rider's first input to the level's end, standing still while the game is paused.
// Each digit is a label of its own, so a ticking clock only ever draws the ten digits the text
// cache already holds; one label for the whole line would render a new texture every frame.
#include "platform/Component.h"

#include <array>
#include <string>
#include <vector>

class RaceTimer;
class SceneObject;
class Text;

class RunClock : public Component {
    SUNDOWN_COMPONENT(RunClock)
public:
    RaceTimer* raceTimer = nullptr;  // found in the scene when empty
    SceneObject* display = nullptr;  // what is shown while the run is timed (not the clock's own object)
    Text* minutesText = nullptr;     // the whole minutes
    std::vector<Text*> digitTexts;   // tens of seconds, seconds, tenths, hundredths

    // "0:12.34": the time as the clock shows it, to the nearest hundredth.
    static std::string Format(float seconds);

    void Describe(Fields& f) override;
    void Awake() override;
    void LateUpdate() override;

    struct Digits {
        long minutes = 0;
        std::array<int, 4> digits{};  // tens of seconds, seconds, tenths, hundredths
    };

private:
    long shownCentis = -1;  // what the labels hold; -1 before they were first written
    Digits shown;           // the same, split
};
