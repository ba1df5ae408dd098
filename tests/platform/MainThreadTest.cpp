/*
 * Checks that posted actions wait until the main thread drains them, in posting order, and that
 * delayed ones also wait for their time. The queue is reached through static calls and shared by
 * both tests, so each drains first to start without leftovers.
 */
#include "platform/MainThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(MainThreadHandOver, RunsPostsFromAnyThreadInOrderAtTheDrain) {
    MainThread::Drain();
    std::vector<std::string> ran;  // touched by the main thread only: the actions run there
    EXPECT_TRUE(MainThread::IsCurrent());
    std::thread other([&] {
        EXPECT_FALSE(MainThread::IsCurrent());
        for (int i = 0; i < 3; ++i)
            MainThread::Post([&ran, i] { ran.push_back("other " + std::to_string(i)); });
    });
    // Joining before the next post fixes the order: the three posts of the other thread are queued
    // ahead of "main".
    other.join();
    MainThread::Post([&] {
        ran.push_back("main");
        // Posted while draining: the next drain runs it, so a drain always ends.
        MainThread::Post([&] { ran.push_back("posted by an action"); });
        EXPECT_EQ(MainThread::Drain(), 0u) << "a nested drain does nothing";
    });
    EXPECT_TRUE(ran.empty()) << "nothing runs before the drain";
    // Three posts from the thread plus "main" make four. The action posted during the drain is
    // left for the next one, which returns 1.
    EXPECT_EQ(MainThread::Drain(), 4u);
    EXPECT_EQ(ran, (std::vector<std::string>{"other 0", "other 1", "other 2", "main"}));
    EXPECT_EQ(MainThread::Drain(), 1u);
    EXPECT_EQ(ran.back(), "posted by an action");
}

TEST(MainThreadHandOver, DelayedActionsWaitForTheirTime) {
    MainThread::Drain();
    std::vector<int> ran;
    MainThread::PostAfter(30ms, [&] { ran.push_back(2); });
    MainThread::PostAfter(0ms, [&] { ran.push_back(1); });
    MainThread::PostAfter(30ms, [&] { ran.push_back(3); });  // same time: posting order
    MainThread::PostAfter(1h, [] {});                        // not due in this run
    MainThread::Drain();
    EXPECT_EQ(ran, std::vector<int>{1});
    // The limit ends the loop if an action never comes due, so a failure does not hang.
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (ran.size() < 3 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(5ms);
        MainThread::Drain();
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(MainThread::Pending(), 1u);
}

}  // namespace
