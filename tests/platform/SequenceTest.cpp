/*
 * Tests coroutine sequences started by a component: when they run, when they resume and what ends
 * them. Runner's coroutines log their progress to steps, so a test starts one, advances the engine
 * with Frames or engine.Frame and compares the log. Tracker::live shows whether a coroutine's
 * locals are gone, and LiveCount whether the engine still holds the sequence. Frames steps by a
 * sixtieth of a second, which turns the waits into frame counts.
 */
#include "EngineFixture.h"
#include "platform/Log.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

namespace {

// Counts live instances, to prove a stopped sequence's locals are destructed.
struct Tracker {
    // The count is shared by the whole process, so SetUp puts it back to 0 before each test;
    // otherwise a leak in one test would upset the counts in the next.
    static inline int live = 0;
    Tracker() { ++live; }
    ~Tracker() { --live; }
};

class Runner : public Component {
    SUNDOWN_COMPONENT(Runner)
    std::vector<std::string> steps;

    Sequence Timed(float seconds) {
        // A local of the coroutine, so it lives in the coroutine's frame across the wait and dies
        // either when the body ends or when the suspended frame is destroyed.
        Tracker t;
        steps.push_back("begin");
        co_await WaitSeconds(seconds);
        steps.push_back("after");
    }
    Sequence Realtime(float seconds) {
        steps.push_back("begin");
        co_await WaitRealtime(seconds);
        steps.push_back("after");
    }
    Sequence Frames(int n) {
        for (int i = 0; i < n; ++i) {
            steps.push_back("frame" + std::to_string(Time::frameCount()));
            co_await NextFrame();
        }
        steps.push_back("done");
    }
    Sequence Inner() {
        steps.push_back("inner-begin");
        co_await WaitSeconds(0.1f);
        steps.push_back("inner-end");
    }
    Sequence Outer() {
        steps.push_back("outer-begin");
        co_await Inner();
        steps.push_back("outer-end");
    }
    Sequence ImmediateInner() {
        steps.push_back("immediate");
        co_return;
    }
    Sequence OuterOfImmediate() {
        co_await ImmediateInner();
        steps.push_back("outer-end");
    }
    // Keeps a reference, not a copy, so that the wait sees later changes; the caller's flag must
    // outlive the sequence.
    Sequence Until(const bool& flag) {
        co_await WaitUntil([&flag] { return flag; });
        steps.push_back("flag");
    }
    Sequence DeactivateSelf() {
        steps.push_back("before");
        // Deactivation ends a sequence only once it is suspended, so the next line still runs and
        // the co_await after it is where the body stops for good.
        gameObject().SetActive(false);
        steps.push_back("still-running-until-wait");
        co_await NextFrame();
        steps.push_back("never");
    }
};

class Sequences : public ::testing::Test, public EngineFixture {
protected:
    Runner* runner = nullptr;
    SceneObject* host = nullptr;
    void SetUp() override {
        Tracker::live = 0;
        host = scene.CreateObject("Host");
        runner = host->AddComponent<Runner>();
    }
    using Lines = std::vector<std::string>;
};

TEST_F(Sequences, RunsSynchronouslyToFirstWaitThenResumesAfterTheDelay) {
    SequenceHandle h = runner->StartSequence(runner->Timed(0.5f));
    EXPECT_EQ(runner->steps, (Lines{"begin"}));
    EXPECT_TRUE(h.IsRunning());
    Frames(29);  // 0.483 s
    EXPECT_EQ(runner->steps.size(), 1u);
    // 31 frames are 0.517 s. Going one past the exact 30 keeps float rounding of the summed steps
    // from deciding the result.
    Frames(2);
    EXPECT_EQ(runner->steps, (Lines{"begin", "after"}));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(Tracker::live, 0);
}

TEST_F(Sequences, ZeroSecondWaitAndNextFrameResumeOnTheNextFrame) {
    runner->StartSequence(runner->Timed(0));
    EXPECT_EQ(runner->steps.size(), 1u);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(runner->steps.size(), 2u);

    runner->steps.clear();
    engine.Frame(1.0f / 60);                   // frame 1 has ended
    runner->StartSequence(runner->Frames(2));  // between frames 1 and 2: resumes in 2, then 3
    Frames(3);
    // The count already stands at 2 between the frames, so the first pass logs frame2 at the
    // start; the resume in frame 2 logs it again, and the one in frame 3 logs done.
    EXPECT_EQ(runner->steps, (Lines{"frame2", "frame2", "done"}));
}

TEST_F(Sequences, StopByHandleDestroysTheFrame) {
    SequenceHandle h = runner->StartSequence(runner->Timed(1));
    EXPECT_EQ(Tracker::live, 1);
    runner->StopSequence(h);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(Tracker::live, 0);
    Frames(90);
    EXPECT_EQ(runner->steps, (Lines{"begin"}));
    h.Stop();  // harmless on a finished handle
}

TEST_F(Sequences, NestedSequenceResumesOuterWhenInnerEnds) {
    runner->StartSequence(runner->Outer());
    EXPECT_EQ(runner->steps, (Lines{"outer-begin", "inner-begin"}));
    Frames(7);
    EXPECT_EQ(runner->steps, (Lines{"outer-begin", "inner-begin", "inner-end", "outer-end"}));
    EXPECT_EQ(engine.Sequences().LiveCount(), 0u);

    runner->steps.clear();
    runner->StartSequence(runner->OuterOfImmediate());
    // ImmediateInner has no wait, so both bodies finish inside StartSequence, with no frame run.
    EXPECT_EQ(runner->steps, (Lines{"immediate", "outer-end"}));
    EXPECT_EQ(engine.Sequences().LiveCount(), 0u);
}

TEST_F(Sequences, StoppingTheOuterStopsTheInner) {
    SequenceHandle h = runner->StartSequence(runner->Outer());
    EXPECT_EQ(engine.Sequences().LiveCount(), 2u);
    h.Stop();
    EXPECT_EQ(engine.Sequences().LiveCount(), 0u);
    Frames(20);
    EXPECT_EQ(runner->steps, (Lines{"outer-begin", "inner-begin"}));
}

// Owner gone or its object switched off while a sequence waits: it never resumes.
TEST_F(Sequences, EndsWithItsOwnerOrItsObjectsDeactivation) {
    struct Case {
        const char* name;
        void (*act)(Engine&, SceneObject&, Runner&);
    };
    const Case cases[] = {
        {"object deactivated", [](Engine&, SceneObject& o, Runner&) { o.SetActive(false); }},
        {"parent deactivated",
         [](Engine&, SceneObject& o, Runner&) { o.transform().parent()->gameObject().SetActive(false); }},
        {"component destroyed", [](Engine& e, SceneObject&, Runner& r) { e.Destroy(&r); }},
        {"object destroyed", [](Engine& e, SceneObject& o, Runner&) { e.Destroy(&o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* parent = scene.CreateObject("Parent");
        SceneObject* o = scene.CreateObject("Child", &parent->transform());
        Runner* r = o->AddComponent<Runner>();
        SequenceHandle h = r->StartSequence(r->Outer());
        r->StartSequence(r->Timed(0.05f));
        EXPECT_EQ(Tracker::live, 1);
        c.act(engine, *o, *r);
        Frames(30);
        // 30 frames are 0.5 s, past both waits. r and o may be gone by now, so only the handle and
        // the two counts are looked at.
        EXPECT_FALSE(h.IsRunning());
        EXPECT_EQ(Tracker::live, 0);
        EXPECT_EQ(engine.Sequences().LiveCount(), 0u);
        engine.Destroy(parent);
        engine.Frame(0);
    }
}

TEST_F(Sequences, DisablingTheComponentKeepsItsSequencesRunning) {
    runner->StartSequence(runner->Timed(0.1f));
    runner->SetEnabled(false);
    Frames(10);
    EXPECT_EQ(runner->steps, (Lines{"begin", "after"}));
}

TEST_F(Sequences, DeactivatingItsOwnObjectEndsItAtTheNextWait) {
    runner->StartSequence(runner->DeactivateSelf());
    EXPECT_EQ(runner->steps, (Lines{"before", "still-running-until-wait"}));
    EXPECT_EQ(engine.Sequences().LiveCount(), 0u);
    // Switching the object back on must not revive the sequence, so the log stays at two lines.
    host->SetActive(true);
    Frames(3);
    EXPECT_EQ(runner->steps.size(), 2u);
}

TEST_F(Sequences, StartingOnAnInactiveObjectDoesNothingAndLogsAnError) {
    LogCapture log;
    host->SetActive(false);
    // Timed is called before StartSequence can refuse, yet nothing is logged and no Tracker is
    // made: the body doesn't start until the sequence is accepted.
    SequenceHandle h = runner->StartSequence(runner->Timed(0.1f));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(runner->steps.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(Tracker::live, 0);
}

TEST_F(Sequences, ScaledWaitsHoldAtTimeScaleZeroRealtimeWaitsDoNot) {
    runner->StartSequence(runner->Timed(0.1f));
    Runner* other = scene.CreateObject("Other")->AddComponent<Runner>();
    other->StartSequence(other->Realtime(0.1f));
    Time::SetTimeScale(0);
    // Half a second of frames passes in real time while scaled time stands still, so only the
    // realtime wait of 0.1 s runs out.
    Frames(30);
    EXPECT_EQ(runner->steps.size(), 1u);
    EXPECT_EQ(other->steps.size(), 2u);
    Time::SetTimeScale(1);
    Frames(10);
    EXPECT_EQ(runner->steps.size(), 2u);
}

TEST_F(Sequences, WaitUntilAndWaitForResumeWhenTheConditionHolds) {
    bool flag = false;
    runner->StartSequence(runner->Until(flag));
    Frames(5);
    EXPECT_TRUE(runner->steps.empty());
    flag = true;
    engine.Frame(1.0f / 60);
    EXPECT_EQ(runner->steps, (Lines{"flag"}));

    // Has no base class: an IsDone() method is what WaitFor gets to ask.
    struct Operation {
        bool done = false;
        bool IsDone() const { return done; }
    } op;
    struct Waiter : Component {
        SUNDOWN_COMPONENT(Waiter)
        bool finished = false;
        Sequence Run(const Operation& o) {
            co_await WaitFor(o);
            finished = true;
        }
    };
    Waiter* w = scene.CreateObject("W")->AddComponent<Waiter>();
    w->StartSequence(w->Run(op));
    Frames(3);
    EXPECT_FALSE(w->finished);
    op.done = true;
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(w->finished);
}

TEST_F(Sequences, ManySequencesWithManyRestartsLeaveNothingBehind) {
    std::vector<SequenceHandle> handles;
    // Delays cycle from 0 to 0.06 s, so the sequences end over several frames. The cycle of 7 and
    // the step of 3 below don't line up, so the 67 stops hit every delay.
    for (int i = 0; i < 200; ++i) handles.push_back(runner->StartSequence(runner->Timed(0.01f * (i % 7))));
    for (int i = 0; i < 200; i += 3) handles[static_cast<std::size_t>(i)].Stop();
    Frames(30);
    EXPECT_EQ(engine.Sequences().LiveCount(), 0u);
    EXPECT_EQ(Tracker::live, 0);
}

}  // namespace
