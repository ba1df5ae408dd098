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
    {
        std::lock_guard lock(pool.mutex);
        if (FreeBlock* b = pool.free[c]) {
            pool.free[c] = b->next;
            return b;
        }
    }
    return ::operator new((c + 1) * kStep);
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
