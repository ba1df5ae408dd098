// The engine's modules in the frame: each hook a module overrides runs once per frame (FixedStep
// once per step) in the order the modules were made, among the components' hooks; a module made
// while a hook runs takes part in that pass.
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string>* g_calls = nullptr;
void Note(const std::string& s) { g_calls->push_back(s); }

// Every hook.
class Full : public EngineModule {
public:
    explicit Full(Engine&) {}
    void PollInput() override { Note("Full.PollInput"); }
    void FixedStep(float dt) override { Note("Full.FixedStep " + std::to_string(dt)); }
    void AfterUpdate() override { Note("Full.AfterUpdate"); }
    void AfterLateUpdate() override { Note("Full.AfterLateUpdate"); }
    void Render() override { Note("Full.Render"); }
    void FrameEnd() override { Note("Full.FrameEnd"); }
};

// Two hooks, one of them from a base class; made by Outer's constructor.
class AfterUpdateBase : public EngineModule {
public:
    void AfterUpdate() override { Note("Inner.AfterUpdate"); }
};
class Inner : public AfterUpdateBase {
public:
    explicit Inner(Engine&) {}
    void FrameEnd() override { Note("Inner.FrameEnd"); }
};
class Outer : public EngineModule {
public:
    explicit Outer(Engine& engine) { engine.Module<Inner>(); }
    void AfterUpdate() override { Note("Outer.AfterUpdate"); }
};

// Made by Maker's first PollInput.
class Late : public EngineModule {
public:
    explicit Late(Engine&) {}
    void PollInput() override { Note("Late.PollInput"); }
    void FrameEnd() override { Note("Late.FrameEnd"); }
};
class Maker : public EngineModule {
public:
    explicit Maker(Engine& engine) : engine_(engine) {}
    void PollInput() override {
        Note("Maker.PollInput");
        engine_.Module<Late>();
    }

private:
    Engine& engine_;
};

class EngineModules : public ::testing::Test, public EngineFixture {
protected:
    EngineModules() { g_calls = &calls; }
    ~EngineModules() override { g_calls = nullptr; }
    std::vector<std::string> calls;
};

TEST_F(EngineModules, HooksRunInFrameOrderAndModulesInTheOrderMade) {
    Full& full = engine.Module<Full>();
    engine.Module<Outer>();
    EXPECT_EQ(&engine.Module<Full>(), &full);  // one per type
    EXPECT_NE(engine.FindModule<Inner>(), nullptr);
    EXPECT_EQ(engine.FindModule<Late>(), nullptr);

    const float step = engine.clock().fixedDeltaTime();
    engine.Frame(step);  // one step
    const std::string fixed = "Full.FixedStep " + std::to_string(step);
    const std::vector<std::string> frame = {
        "Full.PollInput",       fixed,         "Full.AfterUpdate", "Inner.AfterUpdate", "Outer.AfterUpdate",
        "Full.AfterLateUpdate", "Full.Render", "Full.FrameEnd",    "Inner.FrameEnd",
    };
    EXPECT_EQ(calls, frame);

    calls.clear();
    engine.Frame(2.5f * step);  // two steps and a half (the half carries over)
    std::vector<std::string> twoSteps = frame;
    twoSteps.insert(twoSteps.begin() + 1, fixed);
    EXPECT_EQ(calls, twoSteps);
}

TEST_F(EngineModules, AModuleMadeWhileAHookRunsTakesPartInThatPass) {
    engine.Module<Maker>();
    engine.Frame(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"Maker.PollInput", "Late.PollInput", "Late.FrameEnd"}));
    calls.clear();
    engine.Frame(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"Maker.PollInput", "Late.PollInput", "Late.FrameEnd"}));
}

}  // namespace
