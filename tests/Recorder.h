#pragma once
// Test helpers: a component that records its hooks as "<object name>.<hook>" into a journal, and
// one that runs a callback on every frame update (where game code reads input and drives things).
#include "platform/Engine.h"

#include <functional>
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

struct EachFrame : Component {
    SUNDOWN_COMPONENT(EachFrame)
    std::function<void()> call;
    void Update() override {
        if (call) call();
    }
};
