#pragma once
// A loaded scene: owns its objects (flat, in creation order) and its per-scene services such as the
// physics world. Objects are destroyed before the services they use.
#include "platform/SceneObject.h"
#include "platform/TypeMap.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Engine;

// Engine-side state a scene carries for a subsystem (the physics world, for instance).
class SceneService {
public:
    virtual ~SceneService() = default;
};

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }  // -1 when not in the build order
    Engine& engine() const { return *engine_; }

    // Creates an object (active) under `parent`, or at the root. Outside an activation batch its
    // components wake as they are added.
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    void RootObjects(std::vector<SceneObject*>& out) const;
    // By path from a root ("Rider/Body"), inactive objects included.
    SceneObject* Find(std::string_view path) const;

    template <typename T>
    T& Service() {
        return services_.GetOrCreate<T>(*this);
    }
    template <typename T>
    T* FindService() const {
        return services_.Find<T>();
    }

    // Destroys the subtree at once, with OnDisable/OnDestroy. Game code uses Engine::Destroy, which
    // waits for the end of the frame.
    void DestroyImmediate(SceneObject* root);
    void DestroyAll();

private:
    void DestroyTrees(const std::vector<SceneObject*>& roots);
    friend class Engine;
    friend class SceneObject;
    void Adopt(std::unique_ptr<SceneObject> o);  // takes an object moved from another scene
    std::unique_ptr<SceneObject> Disown(SceneObject* o);

    Engine* engine_;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    TypeMap<SceneService> services_;
};
