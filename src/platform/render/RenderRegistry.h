#pragma once
// Every enabled camera and renderer of an engine, whichever scene holds it. Components add themselves
// when enabled and leave when disabled. It lives as a service of the engine's persistent scene, which
// goes last, so objects moved across loads never outlive it.
#include "platform/Scene.h"

#include <cstdint>
#include <vector>

class Camera;
class Renderer;

class RenderRegistry : public SceneService {
public:
    explicit RenderRegistry(Scene&) {}

    static RenderRegistry& Of(Engine& engine);          // created on first use
    static RenderRegistry* Find(const Engine& engine);  // null until something registered

    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(Renderer* r);
    void Remove(Renderer* r);

    // Enabled cameras in the order they were enabled.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    // The enabled camera tagged "MainCamera", else the first enabled camera; null when none. Kept
    // until a camera is enabled or disabled or some tag changes.
    Camera* MainCamera();
    // Enabled renderers; order is not meaningful (draw order comes from sorting).
    const std::vector<Renderer*>& renderers() const { return renderers_; }

private:
    std::vector<Camera*> cameras_;
    Camera* main_ = nullptr;
    bool mainKnown_ = false;
    std::uint64_t mainTags_ = 0;  // SceneObject::TagsVersion() main_ was found at
    std::vector<Renderer*> renderers_;
    std::uint64_t nextSequence_ = 0;
};
