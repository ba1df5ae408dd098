// A scene's sequences that all begin to wait in one frame (more waits at once than ever before)
// take no heap for the waiting: the scheduler's lists have room for a busy scene from the start.
#include "Bench.h"
#include "EngineFixture.h"

#include <gtest/gtest.h>

namespace {

class Waiter : public Component {
    SUNDOWN_COMPONENT(Waiter)
public:
    int woken = 0;
    Sequence WaitThenWake(bool scaled) {
        co_await NextFrame();
        if (scaled) co_await WaitSeconds(0.05f);
        else co_await WaitRealtime(0.05f);
        ++woken;
    }
};

TEST(SteadyFrames, ManySequencesBeginningToWaitInOneFrameAllocateNothing) {
    EngineFixture f;
    auto* waiter = f.scene.CreateObject("Waiter")->AddComponent<Waiter>();
    f.Frames(1);
    constexpr int kSequences = 24;  // each of the two kinds of timer
    for (int i = 0; i < kSequences; ++i) {
        waiter->StartSequence(waiter->WaitThenWake(true));
        waiter->StartSequence(waiter->WaitThenWake(false));
    }
    bench::CountAllocations(true);
    f.Frames(1);  // every one of them takes its timer here
    EXPECT_EQ(bench::CountAllocations(false).ours, 0);
    f.Frames(6);
    EXPECT_EQ(waiter->woken, 2 * kSequences);
}

}  // namespace
