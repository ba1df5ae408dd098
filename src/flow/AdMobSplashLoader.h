#pragma once
// The other boot component: starts the ad service once per process (asking it first to raise its
// ad events on the main thread), waits splashDuration seconds of scaled time and loads the saved
// level, or a scene by name. Its object survives scene loads; after loading it does nothing more.
#include "platform/Component.h"

#include <atomic>
#include <string>

class AdMobSplashLoader : public Component {
    SUNDOWN_COMPONENT(AdMobSplashLoader)
public:
    // "Splash Settings"
    float splashDuration = 1.0f;
    // "Scene To Load After Splash"
    bool loadSavedLevelProgress = true;  // ON = load the saved level progress. OFF = load sceneNameToLoad.
    std::string sceneNameToLoad;

    // Set once the ad service reports its initialisation complete; lives for the whole process.
    static inline std::atomic<bool> admobInitialized{false};

    void Describe(Fields& f) override;
    void Awake() override;
    void Start() override;

private:
    Sequence Boot();
    void InitializeAdMob();
};
