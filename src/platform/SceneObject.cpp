#include "platform/SceneObject.h"

#include "platform/Engine.h"
#include "platform/Scene.h"

SceneObject::SceneObject(Scene& scene, std::string name_)
    : name(std::move(name_)), scene_(&scene), transform_(*this) {}

SceneObject::~SceneObject() {
    ClearComponents();
    if (transform_.parent_) std::erase(transform_.parent_->children_, &transform_);
    for (Transform* c : transform_.children_) {
        c->parent_ = nullptr;
        c->Unsettle();
    }
}

SceneObject* SceneObject::parent() const {
    return transform_.parent() ? &transform_.parent()->gameObject() : nullptr;
}

std::string SceneObject::Path() const {
    std::string out;
    AppendPath(out);
    return out;
}

void SceneObject::AppendPath(std::string& out) const {
    if (const SceneObject* p = parent()) {
        p->AppendPath(out);
        out += '/';
    }
    out += name;
}

void SceneObject::Attach(std::unique_ptr<Component> c, std::uint32_t hookMask) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->transform_ = &transform_;
    raw->hooks_ = hookMask;
    if ((componentHooks_ | hookMask) != componentHooks_) ++hooksVersion_;
    componentHooks_ |= hookMask;
    components_.push_back(std::move(c));
    componentHookList_.push_back(hookMask);
    ++componentsVersion_;
    if (building_) return;  // woken when its activation batch closes
    scene_->engine().Wake(raw);
}

void SceneObject::EraseComponent(const Component* c) {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (components_[i].get() != c) continue;
        // The component's destructor runs in the first erase: the hooks list is never the shorter.
        components_.erase(components_.begin() + static_cast<std::ptrdiff_t>(i));
        componentHookList_.erase(componentHookList_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void SceneObject::ClearComponents() {
    components_.clear();
    componentHookList_.clear();
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c, std::uint32_t hookMask) {
    Component* raw = c.get();
    Attach(std::move(c), hookMask);
    return raw;
}

void SceneObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    RefreshActive(parent() ? parent()->activeInHierarchy_ : true);
}

void SceneObject::RefreshActive(bool parentActive) {
    // Flags first for the whole tree, then the hooks: an Awake that looks at its children sees them
    // active already, and an OnDisable sees its object inactive.
    // The list's storage is kept between calls (a nested call, from a hook, makes its own), so that
    // switching a pooled object on and off costs no allocation.
    static std::vector<SceneObject*> spare;
    std::vector<SceneObject*> changed = std::move(spare);
    changed.clear();
    auto collect = [&](auto& self, SceneObject& o, bool parentOn) -> void {
        bool now = o.activeSelf_ && parentOn;
        if (now == o.activeInHierarchy_) return;
        o.activeInHierarchy_ = now;
        changed.push_back(&o);
        for (Transform* child : o.transform_.children_) self(self, child->gameObject(), now);
    };
    collect(collect, *this, parentActive);
    Engine& engine = scene_->engine();
    for (SceneObject* o : changed) {
        if (o->building_) continue;
        if (o->activeInHierarchy_) {
            for (std::size_t i = 0; i < o->components_.size(); ++i) engine.Wake(o->components_[i].get());
        } else {
            for (std::size_t i = 0; i < o->components_.size(); ++i)
                engine.Sleep(o->components_[i].get(), true);
        }
    }
    if (changed.capacity() > spare.capacity()) spare = std::move(changed);
}

void SceneObject::CollectTree(std::vector<SceneObject*>& out) {
    out.push_back(this);
    for (Transform* child : transform_.children_) child->gameObject().CollectTree(out);
}

SceneObject* SceneObject::FindInChildren(std::string_view childName, bool includeInactive) {
    SceneObject* found = nullptr;
    VisitTree(includeInactive, [&](const SceneObject& o) {
        if (o.name != childName) return false;
        found = const_cast<SceneObject*>(&o);
        return true;
    });
    return found;
}
