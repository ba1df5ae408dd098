#include "platform/SlotPool.h"

#include <gtest/gtest.h>

#include <memory>

// The contract the scheduler and the contact pairs rely on: a reference to a freed slot stays stale
// after the slot is handed out again, and a freed record lets go of what it held.
TEST(SlotPool, ReusedSlotKeepsOldReferencesStaleAndStartsClean) {
    SlotPool<std::shared_ptr<int>> pool;
    const std::uint32_t a = pool.Allocate();
    const std::uint32_t kept = pool.Generation(a);
    auto held = std::make_shared<int>(7);
    pool[a] = held;
    EXPECT_TRUE(pool.Valid(a, kept));

    pool.Free(a);
    EXPECT_FALSE(pool.Valid(a, kept));
    EXPECT_EQ(held.use_count(), 1);  // the pool dropped its copy
    EXPECT_EQ(pool.LiveCount(), 0u);

    const std::uint32_t b = pool.Allocate();
    EXPECT_EQ(b, a);  // freed slots come back first
    EXPECT_FALSE(pool.Valid(b, kept));
    EXPECT_TRUE(pool.Valid(b, pool.Generation(b)));
    EXPECT_EQ(pool[b], nullptr);
    EXPECT_FALSE(pool.Valid(pool.SlotCount(), pool.Generation(b)));  // past the end is never valid
}
