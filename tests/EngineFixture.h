#pragma once
// The base of most engine tests: a fresh engine with one active scene, and a journal wired to
// Recorder.
#include "Recorder.h"
#include "platform/Engine.h"

struct EngineFixture {
    Engine engine;
    Scene& scene;
    Journal journal;
    EngineFixture() : scene(engine.CreateScene("Test", 1)) {
        engine.SetActiveScene(scene);
        Recorder::sink = &journal;
        Recorder::logUpdates = true;
    }
    ~EngineFixture() { Recorder::sink = nullptr; }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
};
