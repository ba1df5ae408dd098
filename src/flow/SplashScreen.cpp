/*
 * Runs the boot sequence as a coroutine that Start launches and that advances frame by frame. Boot
 * awaits one fade, starts a background load with activation held back, and polls it until both the
 * minimum time and the load are done. A second fade then finishes before activation is allowed. A
 * bad index or failed load logs an error and ends the sequence in the boot scene.
 */
#include "flow/SplashScreen.h"

#include "flow/LevelProgress.h"
#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "platform/content/SceneManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiImage.h"

SUNDOWN_REGISTER_COMPONENT(SplashScreen);

void SplashScreen::Describe(Fields& f) {
    f("splashGroup", splashGroup)("fadeDuration", fadeDuration)("holdTime", holdTime);
    f("loadingBar", loadingBar);
}

void SplashScreen::Start() { StartSequence(Boot()); }

Sequence SplashScreen::Boot() {
    if (splashGroup) splashGroup->alpha = 0;
    co_await Fade(0, 1);

    SceneManager* scenes = SceneManager::Current();
    const int count = scenes ? scenes->sceneCountInBuildSettings() : 0;
    const int index = LevelProgress::GetLastUnlockedLevel();
    // An absent scene manager gives a count of 0, so this test also stops the sequence before
    // `scenes` is dereferenced below.
    if (index < 0 || index >= count) {
        Log::Error("SplashScreen: Saved level index is invalid. Check Build Settings.", &gameObject());
        co_return;
    }
    std::shared_ptr<AsyncOperation> load = scenes->LoadSceneAsync(index);
    if (!load) {
        Log::Errorf("SplashScreen: Could not load scene index {}. Check Build Settings.", index);
        co_return;
    }
    // Set before the first wait on the load; otherwise a quick load could replace the splash
    // before the hold time and fade-out are over.
    load->allowSceneActivation = false;

    // A held-back load stops at 0.9 when it is ready to activate, so 0.9 counts as complete.
    float timer = 0;
    while (timer < holdTime || load->progress() < AsyncOperation::kReadyProgress) {
        // A scene found broken never gets ready: say so rather than hold the splash for ever.
        if (load->failed()) {
            Log::Errorf("SplashScreen: Could not load scene index {}. Check Build Settings.", index);
            co_return;
        }
        timer += Time::deltaTime();
        if (loadingBar)
            loadingBar->fillAmount = Mathf::Clamp01(load->progress() / AsyncOperation::kReadyProgress);
        co_await NextFrame();
    }
    if (loadingBar) loadingBar->fillAmount = 1;
    co_await Fade(1, 0);
    load->allowSceneActivation = true;
}

Sequence SplashScreen::Fade(float from, float to) {
    // Also keeps a zero duration out of the division below. The target alpha is set at once and no
    // frame is spent.
    if (!splashGroup || fadeDuration <= 0) {
        if (splashGroup) splashGroup->alpha = to;
        co_return;
    }
    float t = 0;
    while (t < fadeDuration) {
        t += Time::deltaTime();
        // Fading 1 to 0 over 1 second, t = 0.25 gives 1 + 0.25 * (0 - 1) = 0.75. The clamp stops a
        // long last frame from overshooting.
        splashGroup->alpha = from + Mathf::Clamp01(t / fadeDuration) * (to - from);
        co_await NextFrame();
    }
    splashGroup->alpha = to;
}
