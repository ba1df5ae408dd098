// The block pool goes to the heap seldom as a game reaches a new peak of pooled objects in use (a
// retry's timer still holding the last ad's token while the next ad loads), and its blocks are
// whole: apart, aligned, and used again once given back.
#include "Bench.h"
#include "platform/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct PoolCase {
    std::size_t bytes;
    long long mostAllocations;  // for sixteen blocks of this size taken one after another
};

void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.bytes << " bytes"; }

class BlockPoolPeak : public testing::TestWithParam<PoolCase> {};

TEST_P(BlockPoolPeak, SixteenMoreBlocksInUseTakeAtMostOneHeapAllocation) {
    const PoolCase c = GetParam();
    // Whatever earlier cases left free of this size is used up first, so the count starts at a peak.
    std::vector<void*> held;
    for (int i = 0; i < 128; ++i) held.push_back(BlockPool::Allocate(c.bytes));
    std::vector<void*> more;
    more.reserve(16);
    bench::CountAllocations(true);
    for (int i = 0; i < 16; ++i) more.push_back(BlockPool::Allocate(c.bytes));
    const long long counted = bench::CountAllocations(false).all();
    EXPECT_LE(counted, c.mostAllocations);

    // Every block is its own: aligned for any object, and filling one leaves the others alone.
    held.insert(held.end(), more.begin(), more.end());
    for (std::size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(held[i]) % alignof(std::max_align_t), 0u);
        std::memset(held[i], static_cast<int>(i & 0xff), c.bytes);
    }
    for (std::size_t i = 0; i < held.size(); ++i) {
        const auto* p = static_cast<const unsigned char*>(held[i]);
        EXPECT_TRUE(std::all_of(p, p + c.bytes, [&](unsigned char b) { return b == (i & 0xff); }))
            << "block " << i << " was written over";
    }
    // Given back, the same blocks serve the next ones without the heap.
    for (void* p : held) BlockPool::Free(p, c.bytes);
    bench::CountAllocations(true);
    for (void*& p : held) p = BlockPool::Allocate(c.bytes);
    const long long again = bench::CountAllocations(false).all();
    if (c.mostAllocations <= 1) {
        EXPECT_EQ(again, 0);
    }
    for (void* p : held) BlockPool::Free(p, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BlockPoolPeak,
                         testing::Values(PoolCase{1, 1}, PoolCase{48, 1}, PoolCase{17, 1}, PoolCase{200, 1},
                                         PoolCase{BlockPool::kLargest, 1},
                                         // Larger than the pool takes: each from the heap.
                                         PoolCase{BlockPool::kLargest + 1, 16}));

}  // namespace
