/*
 * Checks a callable wrapper that keeps small captures in its own buffer and larger ones on the
 * heap. Lambdas carrying an instance counter are copied, moved, called and cleared, and the
 * counter then shows whether their captures were destroyed exactly once. Move-only captures and
 * empty sources follow.
 */
#include "platform/InlineFunction.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace {

// Counts the copies of itself alive, to catch a capture destroyed twice or never.
struct Tally {
    static inline int alive = 0;
    Tally() { ++alive; }
    Tally(const Tally&) { ++alive; }
    Tally(Tally&&) noexcept { ++alive; }
    ~Tally() { --alive; }
};

struct CopiesOnly {
    CopiesOnly() = default;
    // Writing this copy constructor leaves the type without an implicit move, so moving it copies,
    // and that copy is not noexcept.
    CopiesOnly(const CopiesOnly&) {}
};

TEST(InlineFunctions, KeepSmallCapturesInPlaceAndLargeOnesOnTheHeap) {
    using Fn = InlineFunction<int(int), 32>;
    auto small = [t = Tally(), k = 2](int x) { return x * k; };
    // The 64 bytes of pad alone outgrow the 32-byte buffer. They are zero, so b(5) is 5 * 3 + 0 =
    // 15.
    auto large = [t = Tally(), pad = std::array<char, 64>{}, k = 3](int x) { return x * k + pad[0]; };
    auto owning = [s = std::string("x")](int x) { return x + static_cast<int>(s.size()); };
    auto copyOnly = [c = CopiesOnly()](int x) { return x; };
    static_assert(Fn::kFitsInPlace<decltype(small)>);
    static_assert(!Fn::kFitsInPlace<decltype(large)>);
    static_assert(Fn::kFitsInPlace<decltype(owning)>);
    static_assert(!Fn::kFitsInPlace<decltype(copyOnly)>, "a move that may throw would leave it half moved");
    {
        Fn a = small, b = large;
        EXPECT_EQ(a(5), 10);
        EXPECT_EQ(b(5), 15);
        // Moves hand over the callable, whichever way it is kept, and leave the source empty.
        Fn c = std::move(a), d = std::move(b);
        EXPECT_FALSE(a);
        EXPECT_FALSE(b);
        EXPECT_EQ(c(1), 2);
        EXPECT_EQ(d(1), 3);
        // c still holds the small callable kept in place, so the assignment has to destroy that
        // one as well as take over the one on the heap.
        c = std::move(d);
        EXPECT_EQ(c(1), 3);
        d = nullptr;
        EXPECT_FALSE(d);
    }
    EXPECT_EQ(Tally::alive, 2) << "the two lambdas of the test; every copy made from them is gone";
}

TEST(InlineFunctions, TakeMoveOnlyCapturesAndMayChangeThemWhenCalled) {
    InlineFunction<int()> count = [n = std::make_unique<int>(0)]() mutable { return ++*n; };
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(count(), 2);
}

TEST(InlineFunctions, AreEmptyWhenMadeFromNothing) {
    EXPECT_FALSE(InlineFunction<void()>());
    EXPECT_FALSE(InlineFunction<void()>(nullptr));
    // An empty std::function is still an object that could be stored, so the wrapper has to test
    // it to come out empty itself.
    EXPECT_FALSE(InlineFunction<void()>(std::function<void()>()));
    void (*none)() = nullptr;
    EXPECT_FALSE(InlineFunction<void()>(none));
    EXPECT_TRUE(InlineFunction<void()>(std::function<void()>([] {})));
}

}  // namespace
