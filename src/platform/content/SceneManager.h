#pragma once
// Scene loading, as an engine module: the build order of the content library, loads by build index
// or name that take effect at the end of the frame, background loads with held activation, the
// active scene's build index, copies of object templates and look-ups across the loaded scenes.
//
// Loading a scene replaces every loaded scene except the one that holds the objects kept across
// loads (Engine::KeepAcrossLoads). A scene is read and checked completely before anything changes:
// a broken scene is refused with its problems in the log and the current scene stays. All of a
// scene's objects exist with their fields set before the first Awake runs; their Starts run in
// the next frame.
//
// A scene outside the build order (a file in scenes/ that build.json does not list) loads by name
// with build index -1.
#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/content/AsyncOperation.h"
#include "platform/content/ContentProblems.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContentLibrary;
class ObjectTemplate;
class ObjectTree;

class SceneManager : public EngineModule {
public:
    explicit SceneManager(Engine& engine) : engine_(engine) {}
    ~SceneManager() override;

    // The current engine's scene manager (made on first use); null without an engine.
    static SceneManager* Current();

    // Also hands the library's layers and collision matrix to physics; they go back to the
    // defaults when the scene manager goes.
    void SetContent(ContentLibrary* library);
    ContentLibrary* content() const { return library_; }

    int sceneCountInBuildSettings() const;
    int ActiveSceneBuildIndex() const;  // -1 for a scene outside the build order (or none)
    const std::string& ActiveSceneName() const;

    // Load requests, carried out at the end of this frame. False, with an error logged, when there
    // is no such scene; a request made later in the frame replaces an earlier one.
    bool LoadScene(int buildIndex);
    bool LoadScene(std::string_view name);
    // Background loads; null, with an error logged, when there is no such scene.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

    // Loads at once: before the first frame or between frames, never from inside one. Returns
    // false when the scene does not exist or is broken; its problems are logged and added to
    // `problems` when given.
    bool LoadSceneNow(int buildIndex, ContentProblems* problems = nullptr);
    bool LoadSceneNow(std::string_view name, ContentProblems* problems = nullptr);

    // A copy of a template in the active scene (or in `parent`'s scene, under it). The first form
    // places the copy's root at a world position and rotation; the second keeps the template's own
    // transform, local to `parent`. Returns the copy's root, or null for a null template.
    SceneObject* Instantiate(const ObjectTemplate* tpl, Vec3 position, float rotation,
                             Transform* parent = nullptr);
    SceneObject* Instantiate(const ObjectTemplate* tpl, Transform* parent = nullptr);

    // The first component of type T on an active object, over the loaded scenes in load order
    // (the kept-across-loads scene first), objects in creation order.
    template <typename T>
    T* FindObjectOfType() const {
        for (const auto& scene : engine_.scenes())
            for (const auto& o : scene->objects())
                if (o->activeInHierarchy() && !o->IsDestroyed())
                    if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <typename T>
    void FindObjectsOfType(std::vector<T*>& out) const {
        for (const auto& scene : engine_.scenes())
            for (const auto& o : scene->objects())
                if (o->activeInHierarchy() && !o->IsDestroyed()) o->GetComponents<T>(out);
    }

    void FrameEnd() override;

    // Objects per frame a background load reads; a small scene is ready within a few frames.
    static constexpr std::size_t kAsyncSliceObjects = 64;

private:
    struct Target {
        std::string name;
        int buildIndex = -1;
    };
    bool Resolve(int buildIndex, Target& out) const;
    bool Resolve(std::string_view name, Target& out) const;
    bool HaveContent(const char* what) const;
    bool Load(const Target& target, ContentProblems* problems);
    void Activate(const Target& target, const ObjectTree& tree);
    void Advance(AsyncOperation& op);

    Engine& engine_;
    ContentLibrary* library_ = nullptr;
    bool appliedLayers_ = false;
    std::unique_ptr<Target> pending_;
    std::vector<std::shared_ptr<AsyncOperation>> async_;
};
