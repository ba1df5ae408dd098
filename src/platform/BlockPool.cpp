#include "platform/BlockPool.h"

#include <mutex>
#include <new>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kClasses = BlockPool::kLargest / BlockPool::kStep;
// Blocks taken from the heap at once when a size has none free.
constexpr std::size_t kSlabBlocks = 16;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex;
    FreeBlock* free[kClasses] = {};
};

// Never destroyed: objects may give their blocks back while the program exits.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

// 0 for 1..16 bytes, 1 for 17..32, ...; kClasses when the pool does not take it.
std::size_t ClassOf(std::size_t bytes) {
    if (!kPooled || bytes == 0 || bytes > BlockPool::kLargest) return kClasses;
    return (bytes - 1) / BlockPool::kStep;
}

}  // namespace

void* BlockPool::Allocate(std::size_t bytes) {
    const std::size_t c = ClassOf(bytes);
    if (c == kClasses) return ::operator new(bytes);
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    if (FreeBlock* b = pool.free[c]) {
        pool.free[c] = b->next;
        return b;
    }
    // None free of this size: take room for several at once, so that a game reaching a new peak of
    // objects in use (a retry's timer still holding the last ad's token) does not go to the heap for
    // each one. The slab is never given back; its blocks go round the free list like any other.
    const std::size_t size = (c + 1) * kStep;
    auto* slab = static_cast<unsigned char*>(::operator new(size* kSlabBlocks));
    for (std::size_t i = kSlabBlocks - 1; i > 0; --i) {
        auto* spare = reinterpret_cast<FreeBlock*>(slab + i * size);
        spare->next = pool.free[c];
        pool.free[c] = spare;
    }
    return slab;
}

void BlockPool::Free(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    const std::size_t c = ClassOf(bytes);
    if (c == kClasses) {
        ::operator delete(block);
        return;
    }
    Pool& pool = ThePool();
    auto* b = static_cast<FreeBlock*>(block);
    std::lock_guard lock(pool.mutex);
    b->next = pool.free[c];
    pool.free[c] = b;
}
