#pragma once
// The developer overlay (F3): frame and step times, the loaded scenes as a tree of objects with
// their components and fields (editable, from each type's field declaration), and the physics
// debug drawing over the world. Built with Dear ImGui; in a window it takes the mouse and keyboard
// while the pointer is over it, so clicks on it do not reach the game.
#include <SDL2/SDL.h>

#include <array>
#include <memory>
#include <vector>

class Engine;
class ImGuiRenderer;
class SceneObject;
struct ImGuiContext;
struct PhysicsDebugDraw;

class DevOverlay {
public:
    // `window` may be null (an offscreen target): then it takes only pointer events given to
    // HandleEvent.
    DevOverlay(Engine& engine, SDL_Window* window, SDL_Renderer* renderer);
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    bool visible() const { return visible_; }
    void SetVisible(bool on) { visible_ = on; }
    bool physicsShapes() const { return physics_; }
    void SetPhysicsShapes(bool on) { physics_ = on; }
    // The object picked in the scene tree, whose fields the panel shows (null: none).
    SceneObject* selection() const { return selected_; }

    // Its font texture goes with the renderer it was made on; given the next one, it makes it there
    // (null: none until then, and nothing is drawn).
    void UseRenderer(SDL_Renderer* renderer);

    // True when the overlay takes the event, so the game should not see it.
    bool HandleEvent(const SDL_Event& event);
    // Frame times from the engine, draw counts from the renderer's last frame.
    void Draw(int width, int height);

private:
    void TimingsWindow();
    void SceneWindow();
    void ObjectNode(SceneObject& o);
    void Panel(SceneObject& o);
    void DrawPhysics(int width, int height);

    Engine* engine_;
    SDL_Window* window_;
    ImGuiContext* context_ = nullptr;
    std::unique_ptr<ImGuiRenderer> renderer_;
    std::unique_ptr<PhysicsDebugDraw> debug_;
    bool visible_ = false;
    bool physics_ = true;
    SceneObject* selected_ = nullptr;
    std::array<float, 240> history_{};
    int historyAt_ = 0;
    std::vector<SceneObject*> roots_;
    Uint64 lastTick_ = 0;
};
