#pragma once
// A node of a scene: name, tag, layer, active flag, a transform, an ordered list of components,
// parent and children (through the transform).
#include "platform/Component.h"
#include "platform/Log.h"
#include "platform/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Scene;

class SceneObject {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) {
        if (tag == tag_) return;
        tag_ = std::move(tag);
        ++tagsVersion_;
    }
    // Bumped whenever some object's tag changes, so an answer worked out from tags can be kept.
    static std::uint64_t TagsVersion() { return tagsVersion_; }
    int layer() const { return layer_; }  // 0..31
    // Physics refilters the object's colliders at its next step.
    void SetLayer(int layer) {
        if (layer == layer_) return;
        layer_ = layer;
        transform_.NotifyWatches();
    }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    SceneObject* parent() const;
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    // "Rider/Body/Feet": names from the root down.
    std::string Path() const;
    void AppendPath(std::string& out) const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs Awake/OnEnable down the tree; deactivation runs OnDisable and stops every timed
    // sequence of the tree's components.
    void SetActive(bool on);
    bool IsDestroyed() const { return destroyPending_; }
    // Expires when the object is destroyed (see Component::Lifetime).
    std::weak_ptr<const void> Lifetime() const {
        if (!lifetime_) lifetime_ = std::make_shared<const char>('\0');
        return lifetime_;
    }

    template <typename T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        Attach(std::move(c), Component::HookMaskOf<T>());
        return raw;
    }
    // For loaders that create components by type name.
    Component* AddComponent(std::unique_ptr<Component> c, std::uint32_t hookMask);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The hooks of components()[i], kept beside the list: a notifier looking for the few components
    // with a hook reads one small array instead of every component.
    std::uint32_t hooksOf(std::size_t i) const { return componentHookList_[i]; }
    // Every hook any of its components has had (never shrinks), so a notifier can skip objects that
    // have no listener without visiting their components.
    std::uint32_t componentHooks() const { return componentHooks_; }
    // Bumped whenever some object's componentHooks() gains a hook, so a notifier that keeps its own
    // list of listeners can tell when to look again.
    static std::uint32_t HooksVersion() { return hooksVersion_; }
    // Bumped whenever a component is added to this object or marked for destruction, so a component
    // that keeps a sibling it found can tell when to look again.
    std::uint64_t componentsVersion() const { return componentsVersion_; }

    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    }
    // On this object and below, depth first; inactive objects only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree(includeInactive, [&](const SceneObject& o) {
            found = o.GetComponent<T>();
            return found != nullptr;
        });
        return found;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        VisitTree(includeInactive, [&](const SceneObject& o) {
            o.GetComponents<T>(out);
            return false;
        });
    }
    // On this object and up the parent chain.
    template <typename T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent())
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    // This object and every descendant, inactive ones included, parents before children.
    void CollectTree(std::vector<SceneObject*>& out);

    // Searches the subtree for an object by name (itself included).
    SceneObject* FindInChildren(std::string_view childName, bool includeInactive = true);

private:
    friend class Scene;
    friend class Engine;
    friend class Transform;
    friend class Component;

    void Attach(std::unique_ptr<Component> c, std::uint32_t hookMask);
    void EraseComponent(const Component* c);  // drops it from the list (and so destroys it)
    void ClearComponents();
    // Visits this object and its descendants, pre-order, skipping inactive subtrees unless asked;
    // stops when `fn` returns true.
    template <typename Fn>
    bool VisitTree(bool includeInactive, Fn&& fn) const {
        if (!includeInactive && !activeInHierarchy_) return false;
        if (fn(*this)) return true;
        for (Transform* child : transform_.children())
            if (child->gameObject().VisitTree(includeInactive, fn)) return true;
        return false;
    }
    void RefreshActive(bool parentActive);  // recomputes activeInHierarchy down the tree

    Scene* scene_;
    std::string tag_ = "Untagged";
    Transform transform_;
    int layer_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::uint32_t> componentHookList_;  // hooks of components_[i]
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;  // Destroy was called; it goes at the end of the frame
    bool dying_ = false;           // being torn down right now
    bool building_ = false;        // created in an open activation batch
    mutable std::shared_ptr<const char> lifetime_;
    std::uint32_t componentHooks_ = 0;
    std::uint64_t componentsVersion_ = 0;
    static inline std::uint32_t hooksVersion_ = 0;
    static inline std::uint64_t tagsVersion_ = 0;
};
