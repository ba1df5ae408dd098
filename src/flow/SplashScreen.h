#pragma once
// The boot scene's splash: fades the splash artwork in, loads the saved level in the background
// behind a loading bar, keeps the splash up for at least holdTime, fades out and lets the level
// replace the boot scene. Counts scaled time (the result panel restores the time scale before every
// scene change).
#include "platform/Component.h"

class CanvasGroup;
class UiImage;

class SplashScreen : public Component {
    SUNDOWN_COMPONENT(SplashScreen)
public:
    CanvasGroup* splashGroup = nullptr;  // optional: without it nothing fades
    float fadeDuration = 1.0f;           // seconds per fade; 0 or less: instant
    float holdTime = 2.0f;               // shortest time the splash stays while the level loads
    UiImage* loadingBar = nullptr;       // optional progress bar (its fill amount)

    void Describe(Fields& f) override;
    void Start() override;

private:
    Sequence Boot();
    Sequence Fade(float from, float to);
};
