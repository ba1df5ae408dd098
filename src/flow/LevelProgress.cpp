/*
 * Stores the player's place as one integer and turns it into scene loads. Writing and reading both
 * check the value against the current scene count, because that count can change between the two.
 * LoadNextLevel saves progress first and then asks for the scene, so the step is kept even when no
 * scene manager is there to load it.
 */
#include "flow/LevelProgress.h"

#include "platform/Preferences.h"
#include "platform/content/SceneManager.h"

namespace {
int SceneCount() {
    const SceneManager* scenes = SceneManager::Current();
    return scenes ? scenes->sceneCountInBuildSettings() : 0;
}
}  // namespace

int LevelProgress::ValidateLevelIndex(int buildIndex) {
    const int n = SceneCount();
    if (n < 2) return 0;  // nothing playable besides the boot scene
    if (buildIndex >= FIRST_LEVEL_INDEX && buildIndex < n) return buildIndex;
    return FIRST_LEVEL_INDEX;
}

int LevelProgress::GetLastUnlockedLevel() {
    return ValidateLevelIndex(Preferences::Shared().GetInt(KEY, FIRST_LEVEL_INDEX));
}

int LevelProgress::CompleteCurrentLevel() {
    const SceneManager* scenes = SceneManager::Current();
    const int current = scenes ? scenes->ActiveSceneBuildIndex() : -1;
    const int n = SceneCount();
    // With 5 scenes, index 3 leads to 4, while 4 wraps to 1 because 4 + 1 >= 5. The -1 of an
    // absent scene manager also gives 1.
    const int next = (current <= 0 || current + 1 >= n) ? FIRST_LEVEL_INDEX : current + 1;
    SaveLevel(next);
    return ValidateLevelIndex(next);
}

void LevelProgress::SaveLevel(int buildIndex) {
    Preferences& prefs = Preferences::Shared();
    prefs.SetInt(KEY, ValidateLevelIndex(buildIndex));
    prefs.Save();
}

void LevelProgress::LoadSavedLevel() {
    if (SceneManager* scenes = SceneManager::Current()) scenes->LoadScene(GetLastUnlockedLevel());
}

void LevelProgress::LoadNextLevel() {
    const int next = CompleteCurrentLevel();
    if (SceneManager* scenes = SceneManager::Current()) scenes->LoadScene(next);
}

void LevelProgress::ResetProgress() {
    Preferences& prefs = Preferences::Shared();
    prefs.DeleteKey(KEY);
    prefs.Save();
}
