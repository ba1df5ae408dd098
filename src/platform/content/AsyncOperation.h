#pragma once
// A scene load in the background (SceneManager::LoadSceneAsync). The scene is read and checked a
// slice at a time at the end of each frame, so frames keep their pace while it loads; meanwhile the
// old scene runs on. `progress` rises towards 0.9 and reads 0.9 once the scene is ready; the new
// scene then replaces the old one at the end of the first frame in which `allowSceneActivation` is
// true, and `progress` reads 1 and `isDone` true. A scene found broken is not loaded: the error is
// logged, `failed` is set, `isDone` turns true and `progress` stays where it was.
#include "platform/content/ObjectTree.h"
#include "platform/content/TreeCheck.h"

#include <memory>
#include <string>

class AsyncOperation {
public:
    static constexpr float kReadyProgress = 0.9f;

    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool IsDone() const { return done_; }  // so a timed sequence can WaitFor it
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return scene_; }
    int buildIndex() const { return buildIndex_; }

    // Cleared by the caller to hold the new scene back once it is ready.
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    AsyncOperation(std::string scene, int buildIndex) : scene_(std::move(scene)), buildIndex_(buildIndex) {}

    std::string scene_;
    int buildIndex_;
    float progress_ = 0;
    bool done_ = false, failed_ = false, read_ = false;
    std::unique_ptr<ObjectTree> tree_;
    std::unique_ptr<TreeCheck> check_;
};
