#include "platform/Event.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(Event, ListenersRunInSubscriptionOrderWithArguments) {
    Event<int, const std::string&> e;
    std::vector<std::string> calls;
    Subscription a = e.Subscribe([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
    Subscription b = e.Subscribe([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
    EXPECT_EQ(e.ListenerCount(), 2u);
    e.Raise(7, "x");
    EXPECT_EQ(calls, (std::vector<std::string>{"a7x", "b7x"}));
}

TEST(Event, TokenUnsubscribesWhenItDiesAndOutlivingTheEventIsSafe) {
    int calls = 0;
    Event<> e;
    {
        Subscription s = e.Subscribe([&] { ++calls; });
        e.Raise();
    }
    e.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(e.HasListeners());

    Subscription outlives;
    {
        Event<> shortLived;
        outlives = shortLived.Subscribe([&] { ++calls; });
        EXPECT_TRUE(outlives.Active());
    }
    EXPECT_FALSE(outlives.Active());
    outlives.Reset();  // no crash
}

TEST(Event, UnsubscribingDuringRaiseSkipsLaterRemovedListenersAndSelfRemovalIsSafe) {
    Event<> e;
    std::vector<std::string> calls;
    std::optional<Subscription> second;
    Subscription first = e.Subscribe([&] {
        calls.push_back("first");
        second.reset();  // removes the next listener before it runs
    });
    second = e.Subscribe([&] { calls.push_back("second"); });
    std::optional<Subscription> self;
    self = e.Subscribe([&] {
        calls.push_back("self");
        self.reset();  // a listener dropping its own token mid-call
    });
    e.Raise();
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "first"}));
    EXPECT_EQ(e.ListenerCount(), 1u);
}

TEST(Event, ListenerAddedDuringRaiseRunsFromTheNextRaise) {
    Event<> e;
    int late = 0;
    std::vector<Subscription> tokens;
    tokens.push_back(e.Subscribe([&] {
        if (tokens.size() < 2) tokens.push_back(e.Subscribe([&] { ++late; }));
    }));
    e.Raise();
    EXPECT_EQ(late, 0);
    e.Raise();
    EXPECT_EQ(late, 1);
}

TEST(Event, MemberFunctionListener) {
    struct Counter {
        int total = 0;
        void Add(int n) { total += n; }
    } c;
    Event<int> e;
    Subscription s = e.Subscribe(&c, &Counter::Add);
    e.Raise(3);
    e.Raise(4);
    EXPECT_EQ(c.total, 7);
}

}  // namespace
