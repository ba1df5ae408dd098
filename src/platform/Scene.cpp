/*
 * Owns a scene's objects in one flat list, while the hierarchy lives in links between their
 * transforms. CreateObject sets both, and both public ways of destroying meet in DestroyTrees,
 * which runs hooks first, then frees components, then cuts links, then frees objects. Adopt and
 * Disown hand an object from one scene's list to another's without destroying it.
 */
#include "platform/Scene.h"

#include "platform/Engine.h"

#include <algorithm>

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // Done by hand because services_ is declared after objects_ and would otherwise be destroyed
    // first, under objects whose hooks may still use it.
    DestroyAll();
    services_.clear();
}

SceneObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* o = owned.get();
    objects_.push_back(std::move(owned));
    if (parent) {
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
        parent->Observed();  // a child that is not fresh
        // A child made under an inactive parent starts inactive in the hierarchy. This is set
        // before the engine is told of the object.
        o->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
    }
    engine_->NoteCreated(o);
    return o;
}

void Scene::RootObjects(std::vector<SceneObject*>& out) const {
    for (auto& o : objects_)
        if (!o->parent()) out.push_back(o.get());
}

SceneObject* Scene::Find(std::string_view path) const {
    std::string_view head = path.substr(0, path.find('/'));
    std::string_view rest = head.size() < path.size() ? path.substr(head.size() + 1) : std::string_view{};
    // Several roots may share a name, so a failed descent moves on to the next one. For
    // "Rider/Body", a first Rider without a Body does not end the search.
    for (auto& o : objects_) {
        if (o->parent() || o->name != head) continue;
        SceneObject* cur = o.get();
        std::string_view r = rest;
        while (cur && !r.empty()) {
            std::string_view part = r.substr(0, r.find('/'));
            r = part.size() < r.size() ? r.substr(part.size() + 1) : std::string_view{};
            Transform* t = cur->transform().Find(part);
            cur = t ? &t->gameObject() : nullptr;
        }
        if (cur) return cur;
    }
    return nullptr;
}

void Scene::DestroyImmediate(SceneObject* root) { DestroyTrees({root}); }

void Scene::DestroyAll() {
    std::vector<SceneObject*> roots;
    RootObjects(roots);
    DestroyTrees(roots);
    // Also drops objects that hooks created during the teardown, which were in none of the
    // collected trees.
    objects_.clear();
}

// Every pass is one sweep over all the trees together, so tearing down a scene of many roots costs
// as much as one tree of as many objects.
void Scene::DestroyTrees(const std::vector<SceneObject*>& roots) {
    std::vector<SceneObject*> tree;
    for (SceneObject* root : roots) root->CollectTree(tree);
    // Marked before any hook runs; the steps below use the flag to pick out what belongs to these
    // trees.
    for (SceneObject* o : tree) o->dying_ = true;
    engine_->ForgetPending();
    for (SceneObject* o : tree)
        for (auto& c : o->components_) engine_->Sleep(c.get(), true);
    for (SceneObject* o : tree)
        for (auto& c : o->components_) {
            engine_->RemoveFromLists(c.get());
            ++o->componentsVersion_;  // marked just below, before any OnDestroy can look
            // The flag is set before the hook, so a nested destroy cannot call OnDestroy twice. A
            // component that never woke gets no OnDestroy.
            if (c->awoken_ && !c->destroyPending_) {
                c->destroyPending_ = true;
                c->OnDestroy();
            }
            c->destroyPending_ = true;
        }
    std::erase_if(engine_->pendingStart_, [](Component* c) { return c->object_->dying_; });
    // Components go first, children before parents, while the hierarchy is still whole.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) (*it)->ClearComponents();
    for (SceneObject* root : roots)
        if (Transform* p = root->transform_.parent_; p && !p->gameObject().dying_)
            std::erase(p->children_, &root->transform_);
    // SceneObject's destructor follows these links, so they are cleared before any object is
    // freed.
    for (SceneObject* o : tree) {
        o->transform_.parent_ = nullptr;
        o->transform_.children_.clear();
    }
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->dying_; });
}

void Scene::Adopt(std::unique_ptr<SceneObject> o) {
    o->scene_ = this;
    objects_.push_back(std::move(o));
}

// Returns null when this scene does not own the object. Its scene_ stays unchanged until Adopt
// sets it.
std::unique_ptr<SceneObject> Scene::Disown(SceneObject* o) {
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == o; });
    if (it == objects_.end()) return nullptr;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    objects_.erase(it);
    return owned;
}
