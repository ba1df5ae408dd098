/*
 * Keeps the lists of enabled cameras and renderers. Each object stores its own index in its list,
 * so leaving needs no search; an index of -1 means not listed, which makes a repeated Add or
 * Remove do nothing. The lists hold plain pointers and own nothing, so an object has to be removed
 * before it is destroyed.
 */
#include "platform/render/RenderRegistry.h"

#include "platform/Engine.h"
#include "platform/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

#include <algorithm>

RenderRegistry& RenderRegistry::Of(Engine& engine) {
    return engine.PersistentScene().Service<RenderRegistry>();
}

RenderRegistry* RenderRegistry::Find(const Engine& engine) {
    return engine.PersistentScene().FindService<RenderRegistry>();
}

void RenderRegistry::Add(Camera* c) {
    if (c->registryIndex_ >= 0) return;
    // Cameras keep their enabling order, which decides the main camera among untagged ones.
    c->registryIndex_ = static_cast<int>(cameras_.size());
    cameras_.push_back(c);
    mainKnown_ = false;
}

void RenderRegistry::Remove(Camera* c) {
    if (c->registryIndex_ < 0) return;
    cameras_.erase(cameras_.begin() + c->registryIndex_);
    // Those behind the gap moved down one: removing A from A, B, C leaves B at 0 and C at 1.
    for (std::size_t i = static_cast<std::size_t>(c->registryIndex_); i < cameras_.size(); ++i)
        cameras_[i]->registryIndex_ = static_cast<int>(i);
    c->registryIndex_ = -1;
    mainKnown_ = false;
}

Camera* RenderRegistry::MainCamera() {
    if (mainKnown_ && mainTags_ == SceneObject::TagsVersion()) return main_;
    main_ = cameras_.empty() ? nullptr : cameras_.front();
    for (Camera* c : cameras_)
        if (c->gameObject().CompareTag("MainCamera")) {
            main_ = c;
            break;
        }
    mainKnown_ = true;
    mainTags_ = SceneObject::TagsVersion();
    return main_;
}

void RenderRegistry::Add(Renderer* r) {
    if (r->registryIndex_ >= 0) return;
    r->registryIndex_ = static_cast<int>(renderers_.size());
    // A fresh number on each enabling, so a renderer switched off and on again sorts after its
    // equals.
    r->sequence_ = nextSequence_++;
    renderers_.push_back(r);
}

void RenderRegistry::Remove(Renderer* r) {
    if (r->registryIndex_ < 0) return;
    // Swap with the last: draw order does not depend on the position here.
    const auto i = static_cast<std::size_t>(r->registryIndex_);
    renderers_[i] = renderers_.back();
    renderers_[i]->registryIndex_ = static_cast<int>(i);
    renderers_.pop_back();
    // Comes last because when r is itself the last entry, the swap above has just written its
    // index back.
    r->registryIndex_ = -1;
}
