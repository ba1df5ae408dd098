#pragma once
// The analytics service: the two events the game reports. An implementation records them wherever it
// records (the local one: AnalyticsLog, a file in the data directory); nothing it does can fail the
// game. Main thread only.
#include <filesystem>
#include <memory>

class Analytics {
public:
    virtual ~Analytics() = default;

    // A level starts; `level` is the level's number.
    virtual void GameStarted(int level) = 0;
    // A level ends: won or not, the score, the level's number.
    virtual void GameFinished(bool levelComplete, float score, int level) = 0;

    // The service the game uses: an AnalyticsLog in DataDir::Path(), opened at first use. The harness
    // opens it on its own directory before the first frame.
    static Analytics& Shared();
    static Analytics& OpenShared(const std::filesystem::path& dir);
    // Puts another service in its place (a test's recorder); null goes back to the log.
    static void UseShared(std::unique_ptr<Analytics> service);
    static void CloseShared();
};
