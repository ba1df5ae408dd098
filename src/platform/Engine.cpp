/*
 * Drives components through their life cycle and runs each frame's passes over them. Wake and
 * Sleep switch a component on and off; a newly enabled one waits in pendingStart_, and only after
 * Start does it enter the per-hook lists that RunList walks. Callbacks may enable, disable or
 * destroy anything mid-pass, so removal leaves a null in the list and destruction is queued. Frame
 * settles both at its end, destroys first, then compaction.
 */
#include "platform/Engine.h"

#include "platform/MainThread.h"
#include "platform/Time.h"

#include <algorithm>

namespace {
using Clock = std::chrono::steady_clock;
float Millis(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<float, std::milli>(to - from).count();
}
// A zero time point stands for "not measured". Frame tests for it, so the first measured frame
// sets no frameMs instead of a span reaching back to the clock's epoch.
Clock::time_point Now(bool measuring) { return measuring ? Clock::now() : Clock::time_point{}; }
}  // namespace

// Remembers the engine that was current, so the destructor can hand both current_ and the clock
// back to it.
Engine::Engine() : previous_(current_) {
    current_ = this;
    Time::current_ = &clock_;
    persistent_ = &CreateScene("DontDestroyOnLoad", -1);
    active_ = persistent_;
}

Engine::~Engine() {
    // Objects first (their components may still use modules and services), then modules.
    while (!scenes_.empty()) {
        // Last scene first, so the persistent scene, made by the constructor, goes last.
        scenes_.back()->DestroyAll();
        scenes_.pop_back();
    }
    // These lists hold raw pointers into modules_, so they are emptied before the modules die, and
    // once more in case a module's teardown listed another.
    for (auto& list : moduleHooks_) list.clear();
    modules_.clear();
    for (auto& list : moduleHooks_) list.clear();
    if (current_ == this) {
        current_ = previous_;
        Time::current_ = current_ ? &current_->clock_ : nullptr;
    }
}

// Bit h of the mask selects list h: a module overriding FixedStep (1) and Render (4) has mask 2 +
// 16 = 18 and joins those two lists.
void Engine::ListHooks(EngineModule& module, unsigned mask) {
    for (int h = 0; h < EngineModule::kHooks; ++h)
        if (mask & (1u << h)) moduleHooks_[h].push_back(&module);
}

Scene& Engine::CreateScene(std::string name, int buildIndex) {
    scenes_.push_back(std::make_unique<Scene>(*this, std::move(name), buildIndex));
    return *scenes_.back();
}

void Engine::UnloadScene(Scene& scene) {
    if (&scene == persistent_) return;
    scene.DestroyAll();
    if (active_ == &scene) active_ = persistent_;
    std::erase_if(scenes_, [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
    // There is no break, so the last remaining scene wins: with A, B and C loaded and C active,
    // unloading C makes B active.
    if (active_ == persistent_)
        for (auto& s : scenes_)
            if (s.get() != persistent_) active_ = s.get();
}

void Engine::KeepAcrossLoads(SceneObject& root) {
    if (root.parent()) {
        Log::Warning("Only root objects can be kept across scene loads.", &root);
        return;
    }
    if (&root.scene() == persistent_) return;
    // The tree and the source scene are both read before the loop, because the root itself is
    // among the objects that move.
    std::vector<SceneObject*> tree;
    root.CollectTree(tree);
    Scene& from = root.scene();
    for (SceneObject* o : tree) persistent_->Adopt(from.Disown(o));
}

void Engine::NoteCreated(SceneObject* o) {
    if (batchDepth_ == 0) return;
    o->building_ = true;
    batch_.push_back(o);
}

void Engine::EndActivationBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    // Taken out first, so a batch opened by an Awake below fills an empty list rather than the one
    // being walked.
    std::vector<SceneObject*> objects = std::move(batch_);
    batch_.clear();
    // Cleared on the whole batch before the first Wake, so no callback meets an object still
    // marked as building.
    for (SceneObject* o : objects) o->building_ = false;
    for (SceneObject* o : objects) {
        if (!o->activeInHierarchy_ || o->dying_) continue;
        // The size is read again each time round, as an Awake may add components to its own
        // object.
        for (std::size_t i = 0; i < o->components_.size(); ++i) Wake(o->components_[i].get());
    }
}

// Awake runs once, even for a disabled component, but not before its object is active. The
// conditions are tested again afterwards because Awake may have disabled or destroyed something.
void Engine::Wake(Component* c) {
    SceneObject& o = *c->object_;
    if (!o.activeInHierarchy_ || c->destroyPending_) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    if (!c->enabled_ || c->enableCalled_ || !o.activeInHierarchy_ || c->destroyPending_) return;
    // Set before the call, so that a component disabling itself inside OnEnable gets its OnDisable
    // from Sleep.
    c->enableCalled_ = true;
    c->OnEnable();
    if (!c->enableCalled_) return;  // it switched itself off again
    if (c->started_) {
        AddToLists(c);
    } else if (!c->pendingStart_) {
        c->pendingStart_ = true;
        pendingStart_.push_back(c);
    }
}

void Engine::Sleep(Component* c, bool stopSequences) {
    if (c->enableCalled_) {
        // Cleared before OnDisable, so a nested Sleep does not call it twice.
        c->enableCalled_ = false;
        RemoveFromLists(c);
        c->OnDisable();
    }
    if (stopSequences) scheduler_.StopAll(c);
}

void Engine::AddToLists(Component* c) {
    // The order must match enum List, since k indexes both this array and lists_.
    static constexpr Hook kHooks[3] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate};
    for (int k = 0; k < 3; ++k) {
        if (!c->HasHook(kHooks[k]) || c->listIndex_[k] >= 0) continue;
        c->listIndex_[k] = static_cast<int>(lists_[k].size());
        lists_[k].push_back(c);
    }
}

// Nulls the slot instead of erasing it, so a running pass keeps its positions: removing B from [A,
// B, C] leaves [A, null, C] and one hole.
void Engine::RemoveFromLists(Component* c) {
    for (int k = 0; k < 3; ++k) {
        if (c->listIndex_[k] < 0) continue;
        lists_[k][static_cast<std::size_t>(c->listIndex_[k])] = nullptr;
        c->listIndex_[k] = -1;
        ++holes_[k];
    }
}

void Engine::CompactLists() {
    for (int k = 0; k < 3; ++k) {
        if (holes_[k] == 0) continue;
        std::erase(lists_[k], nullptr);
        // Later entries have shifted, so their stored positions are rewritten: C in [A, null, C]
        // goes from 2 to 1.
        for (std::size_t i = 0; i < lists_[k].size(); ++i) lists_[k][i]->listIndex_[k] = static_cast<int>(i);
        holes_[k] = 0;
    }
}

std::size_t Engine::ComponentsInUpdate() const { return lists_[kUpdate].size() - holes_[kUpdate]; }

void Engine::RunPendingStarts() {
    // Starts may enable further components; they are started in the same pass.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        c->pendingStart_ = false;
        if (!c->enableCalled_ || c->started_) continue;  // disabled meanwhile: starts when re-enabled
        c->started_ = true;
        c->Start();
        // Start may have disabled the component. If it was also re-enabled there, Wake has already
        // listed it and AddToLists skips it.
        if (c->enableCalled_) AddToLists(c);
    }
    pendingStart_.clear();
}

// Slots are read as the pass reaches them, so a component disabled earlier in the pass is skipped.
// Re-enabling puts it at the end, past n, so it waits for the next pass.
template <void (Component::*hook)()>
void Engine::RunList(List which) {
    std::vector<Component*>& list = lists_[which];
    const std::size_t n = list.size();  // added during the pass: first called next time
    // Index loop: a call may add to the list (and so move it).
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = list[i]) (c->*hook)();
}

void Engine::Destroy(SceneObject* object) {
    if (!object || object->destroyPending_) return;
    object->destroyPending_ = true;
    pendingDestroyObjects_.push_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    component->destroyPending_ = true;
    ++component->object_->componentsVersion_;
    pendingDestroyComponents_.push_back(component);
}

// Keyed on dying_, so it must run after the objects are marked and while they still exist.
void Engine::ForgetPending() {
    std::erase_if(pendingDestroyObjects_, [](SceneObject* o) { return o->dying_; });
    std::erase_if(pendingDestroyComponents_, [](Component* c) { return c->object_->dying_; });
}

void Engine::ProcessDestroys() {
    // OnDisable/OnDestroy may destroy more; keep going until nothing is left.
    while (!pendingDestroyComponents_.empty() || !pendingDestroyObjects_.empty()) {
        if (!pendingDestroyComponents_.empty()) {
            Component* c = pendingDestroyComponents_.front();
            // Dequeued before any callback runs, since callbacks may append to this queue or
            // filter it through ForgetPending.
            pendingDestroyComponents_.erase(pendingDestroyComponents_.begin());
            Sleep(c, true);
            if (c->awoken_) c->OnDestroy();
            RemoveFromLists(c);
            // RunPendingStarts would otherwise follow a pointer to an erased component.
            std::erase(pendingStart_, c);
            c->object_->EraseComponent(c);
            continue;
        }
        SceneObject* o = pendingDestroyObjects_.front();
        o->scene().DestroyImmediate(o);  // also drops it from the pending list
    }
}

void Engine::Frame(float realDelta) {
    const bool measure = measureTimings_;
    const Clock::time_point start = Now(measure);
    if (measure && frameStart_ != Clock::time_point{}) timings_.frameMs = Millis(frameStart_, start);
    frameStart_ = start;
    timings_.steps = 0;
    timings_.stepMs = 0;
    clock_.BeginFrame(realDelta);
    scheduler_.SetClock(clock_.timeExact(), clock_.realtimeExact(), clock_.frameCount());

    RunModules(EngineModule::kPollInput, [](EngineModule& m) { m.PollInput(); });
    MainThread::Drain();  // the one point where other threads' work reaches the game
    RunPendingStarts();

    const Clock::time_point stepsStart = Now(measure);
    while (clock_.NextFixedStep()) {
        // Repeated for each step, so a component enabled during one step gets Start before its
        // first FixedUpdate in the next.
        RunPendingStarts();
        RunList<&Component::FixedUpdate>(kFixed);
        RunModules(EngineModule::kFixedStep,
                   [this](EngineModule& m) { m.FixedStep(clock_.fixedDeltaTime()); });
        ++timings_.steps;
    }
    clock_.EndSteps();
    if (measure && timings_.steps > 0) timings_.stepMs = Millis(stepsStart, Clock::now());

    RunPendingStarts();
    RunList<&Component::Update>(kUpdate);
    scheduler_.Tick();
    RunModules(EngineModule::kAfterUpdate, [](EngineModule& m) { m.AfterUpdate(); });
    RunList<&Component::LateUpdate>(kLate);
    RunModules(EngineModule::kAfterLateUpdate, [](EngineModule& m) { m.AfterLateUpdate(); });
    const Clock::time_point renderStart = Now(measure);
    // Covers everything since the frame began, input and fixed steps included, so stepMs is part
    // of it.
    if (measure) timings_.updateMs = Millis(start, renderStart);
    RunModules(EngineModule::kRender, [](EngineModule& m) { m.Render(); });
    // Read by the overlay while it draws, so it shows the previous frame's.
    if (measure) timings_.renderMs = Millis(renderStart, Clock::now());
    // Comes after rendering, so objects destroyed during the updates still exist while modules
    // draw.
    ProcessDestroys();
    RunModules(EngineModule::kFrameEnd, [](EngineModule& m) { m.FrameEnd(); });
    // Needs to stay outside every RunList pass, because it moves entries; here it also clears
    // holes left by the destroys and FrameEnd.
    CompactLists();
    clock_.EndFrame();
}
