#pragma once
// The engine: scenes, the frame loop, timed sequences and the modules (physics, input, rendering,
// scene loading) that hook into the frame. One engine runs at a time; Engine::Current() is it.
//
// Frame(dt): input -> main-thread hand-over (MainThread::Drain: completions of web requests and ad
// callbacks posted by other threads) -> pending Starts -> fixed steps (FixedUpdate, module steps:
// physics and contact notifications) -> Update -> timed sequences resume -> module work after
// updates (the animation poses this frame; the camera rig moves the main camera) -> LateUpdate
// (parallax reads the camera's final position) -> module late work -> render -> deferred destroys
// -> module frame end (scene loads).
#include "platform/FrameClock.h"
#include "platform/FrameTimings.h"
#include "platform/Scene.h"
#include "platform/Scheduler.h"
#include "platform/TypeMap.h"

#include <chrono>
#include <memory>
#include <type_traits>
#include <vector>

class Engine;

// A subsystem that takes part in the frame. Hooks run in the order modules were added; the engine
// calls a module only for the hooks it overrides.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void PollInput() {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void AfterUpdate() {}
    virtual void AfterLateUpdate() {}
    virtual void Render() {}
    virtual void FrameEnd() {}

    enum Hook { kPollInput, kFixedStep, kAfterUpdate, kAfterLateUpdate, kRender, kFrameEnd, kHooks };
    // Which hooks T overrides (bit per Hook), found at compile time from where each is declared.
    template <typename T>
    static constexpr unsigned HookMaskOf() {
        using Plain = void (EngineModule::*)();
        unsigned m = 0;
        if constexpr (!std::is_same_v<decltype(&T::PollInput), Plain>) m |= 1u << kPollInput;
        if constexpr (!std::is_same_v<decltype(&T::FixedStep), void (EngineModule::*)(float)>)
            m |= 1u << kFixedStep;
        if constexpr (!std::is_same_v<decltype(&T::AfterUpdate), Plain>) m |= 1u << kAfterUpdate;
        if constexpr (!std::is_same_v<decltype(&T::AfterLateUpdate), Plain>) m |= 1u << kAfterLateUpdate;
        if constexpr (!std::is_same_v<decltype(&T::Render), Plain>) m |= 1u << kRender;
        if constexpr (!std::is_same_v<decltype(&T::FrameEnd), Plain>) m |= 1u << kFrameEnd;
        return m;
    }
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current() { return current_; }

    // One frame of `realDelta` seconds (capped at FrameClock::kMaxFrameDelta).
    void Frame(float realDelta);

    // This engine's clock; game code reads it through Time's accessors.
    FrameClock& clock() { return clock_; }
    const FrameClock& clock() const { return clock_; }
    // Measured only once asked for (the developer overlay asks): reading the clock is not free.
    const FrameTimings& timings() const { return timings_; }
    void MeasureTimings(bool on) { measureTimings_ = on; }

    Scene& CreateScene(std::string name, int buildIndex);
    void UnloadScene(Scene& scene);  // immediately; not from inside a frame's callbacks
    Scene& ActiveScene() const { return *active_; }
    void SetActiveScene(Scene& scene) { active_ = &scene; }
    Scene& PersistentScene() const { return *persistent_; }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }

    // Moves a root object (and its tree) to the scene that survives loads.
    void KeepAcrossLoads(SceneObject& root);

    // Deferred to the end of the frame.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);

    Scheduler& Sequences() { return scheduler_; }

    template <typename T>
    T& Module() {
        if (T* found = modules_.Find<T>()) return *found;
        // Listed once made: a module its constructor makes is listed first, as it is in modules_.
        T& made = modules_.GetOrCreate<T>(*this);
        ListHooks(made, EngineModule::HookMaskOf<T>());
        return made;
    }
    template <typename T>
    T* FindModule() const {
        return modules_.Find<T>();
    }

    // While a batch is open, created objects and added components stay dormant; closing the
    // outermost batch wakes them in creation order (Awake then OnEnable per component), so loaders
    // can set fields first and every object exists before any Awake runs.
    void BeginActivationBatch() { ++batchDepth_; }
    void EndActivationBatch();
    bool InActivationBatch() const { return batchDepth_ > 0; }

    void RequestQuit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }

    std::size_t ComponentsInUpdate() const;  // for tests and benchmarks

private:
    friend class SceneObject;
    friend class Scene;
    friend class Component;

    enum List { kUpdate, kFixed, kLate };
    void ListHooks(EngineModule& module, unsigned mask);
    // Index loop: a hook may add a module (the first physics world of a scene load does), which
    // then takes part in the same pass.
    template <typename Call>
    void RunModules(EngineModule::Hook hook, Call call) {
        const std::vector<EngineModule*>& list = moduleHooks_[hook];
        for (std::size_t i = 0; i < list.size(); ++i) call(*list[i]);
    }
    void Wake(Component* c);                       // Awake and OnEnable when its object is active
    void Sleep(Component* c, bool stopSequences);  // OnDisable when it had been enabled
    void AddToLists(Component* c);
    void RemoveFromLists(Component* c);
    void RunPendingStarts();
    template <void (Component::*hook)()>
    void RunList(List which);
    void CompactLists();
    void ProcessDestroys();
    void NoteCreated(SceneObject* o);
    void ForgetPending();  // drops pending destroys of objects marked dying

    Scheduler scheduler_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    TypeMap<EngineModule> modules_;
    // Per hook, the modules that override it, in the order they were made.
    std::vector<EngineModule*> moduleHooks_[EngineModule::kHooks];
    std::vector<Component*> lists_[3];
    std::size_t holes_[3] = {0, 0, 0};
    std::vector<Component*> pendingStart_;
    std::vector<SceneObject*> pendingDestroyObjects_;
    std::vector<Component*> pendingDestroyComponents_;
    std::vector<SceneObject*> batch_;
    int batchDepth_ = 0;
    FrameClock clock_;
    FrameTimings timings_;
    std::chrono::steady_clock::time_point frameStart_{};
    bool measureTimings_ = false;
    bool quit_ = false;
    Engine* previous_ = nullptr;
    static inline Engine* current_ = nullptr;
};
