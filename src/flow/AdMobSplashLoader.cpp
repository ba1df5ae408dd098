/*
 * Runs the boot sequence: Awake keeps the object across scene loads, and Start launches Boot,
 * which asks for ad initialisation, waits out the splash and loads one scene. The splash does not
 * wait for the ad service, whose answer only sets a process-wide flag.
 */
#include "flow/AdMobSplashLoader.h"

#include "flow/LevelProgress.h"
#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/ads/AdService.h"
#include "platform/content/SceneManager.h"

SUNDOWN_REGISTER_COMPONENT(AdMobSplashLoader);

void AdMobSplashLoader::Describe(Fields& f) {
    f("splashDuration", splashDuration);
    f("loadSavedLevelProgress", loadSavedLevelProgress)("sceneNameToLoad", sceneNameToLoad);
}

void AdMobSplashLoader::Awake() {
    // Only a root object can be kept; a nested loader keeps its whole tree through its root.
    SceneObject* root = &gameObject();
    while (root->parent()) root = root->parent();
    if (Engine* engine = Engine::Current()) engine->KeepAcrossLoads(*root);
}

void AdMobSplashLoader::Start() { StartSequence(Boot()); }

Sequence AdMobSplashLoader::Boot() {
    InitializeAdMob();
    co_await WaitSeconds(splashDuration);
    SceneManager* scenes = SceneManager::Current();
    if (!scenes) co_return;
    if (loadSavedLevelProgress) {
        const int index = LevelProgress::GetLevelToLoadAfterSplash();
        // A saved index can lie outside the build's scene list; loading stops here and the current
        // scene stays up.
        if (index < 0 || index >= scenes->sceneCountInBuildSettings()) {
            Log::Error("AdMobSplashLoader: Saved level index is invalid. Check Build Settings.",
                       &gameObject());
            co_return;
        }
        scenes->LoadScene(index);
    } else if (sceneNameToLoad.empty()) {
        Log::Error(
            "AdMobSplashLoader: sceneNameToLoad is empty. Assign it on the component or switch "
            "loadSavedLevelProgress on.",
            &gameObject());
    } else {
        scenes->LoadScene(sceneNameToLoad);
    }
}

void AdMobSplashLoader::InitializeAdMob() {
    // Turns true when the service answers, not when it is asked.
    if (admobInitialized) {
        Log::Info("AdMob already initialized.");
        return;
    }
    Log::Info("Initializing AdMob...");
    // Process-wide; the result panel's ad handling relies on it.
    AdService::SetRaiseAdEventsOnMainThread(true);
    // The callback captures nothing and touches only static state, so it does not depend on this
    // loader still existing.
    AdService::Shared().Initialize([](AdInitializationStatus) {
        admobInitialized = true;
        Log::Info("AdMob initialized successfully.");
    });
}
