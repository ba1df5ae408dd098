#pragma once
// Test helpers: a component that records its hooks as "<object name>.<hook>" into a journal.
#include "platform/Engine.h"

#include <string>
#include <vector>

struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    void Clear() { lines.clear(); }
};

class Recorder : public Component {
    SUNDOWN_COMPONENT(Recorder)
    static inline Journal* sink = nullptr;  // set by the test
    static inline bool logUpdates = true;
    int updates = 0, fixedUpdates = 0, lateUpdates = 0;

    void Add(const char* hook) const {
        if (sink) sink->Add(gameObject().name + "." + hook);
    }
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void Update() override {
        ++updates;
        if (logUpdates) Add("Update");
    }
    void FixedUpdate() override {
        ++fixedUpdates;
        if (logUpdates) Add("FixedUpdate");
    }
    void LateUpdate() override {
        ++lateUpdates;
        if (logUpdates) Add("LateUpdate");
    }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }
};

// A fresh engine with one scene, and a journal wired to Recorder.
struct EngineFixture {
    Engine engine;
    Scene& scene;
    Journal journal;
    EngineFixture() : scene(engine.CreateScene("Test", 1)) {
        engine.SetActiveScene(scene);
        Recorder::sink = &journal;
        Recorder::logUpdates = true;
    }
    ~EngineFixture() {
        Recorder::sink = nullptr;
    }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
};
