#pragma once
// The player's progress: one integer in the preference store, the build index of the level to play
// next. Build index 0 is the boot scene; the playable levels start at 1. Every index read or written
// goes through the same validation, so a stale or hand-edited value can never send the game to a
// scene that is not there.
class LevelProgress {
public:
    static constexpr const char* KEY = "LastUnlockedLevel";
    static constexpr int FIRST_LEVEL_INDEX = 1;

    static int FirstLevelIndex() { return FIRST_LEVEL_INDEX; }
    // The stored level (1 when absent), validated.
    static int GetLastUnlockedLevel();
    static int GetLevelToLoadAfterSplash() { return GetLastUnlockedLevel(); }
    // Saves and returns the level after the active scene; the last level (and any scene outside the
    // playable range) leads back to the first.
    static int CompleteCurrentLevel();
    // Validates, stores and flushes at once.
    static void SaveLevel(int buildIndex);
    static void LoadSavedLevel();
    static void LoadNextLevel();
    static void ResetProgress();

private:
    static int ValidateLevelIndex(int buildIndex);
};
