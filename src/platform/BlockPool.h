#pragma once
// Small blocks that are used again: the memory of objects made and dropped over and over in a
// running game (an ad, its events, their listeners' records) goes back to a free list of its size
// when dropped and serves the next object of that size, so a steady game does not hit the heap for
// them. Blocks of up to kLargest bytes are pooled, in steps of kStep bytes; larger requests go to
// the heap. Pooled memory is kept for the process's life (what was in use at once, taken from the heap
// sixteen blocks of a size at a time).
//
// Thread-safe: a block may be taken on one thread and given back on another. Under
// AddressSanitizer every block comes from the heap, so use after free stays visible.
//
//   std::shared_ptr<Thing> t = MakePooled<Thing>(args...);  // object and count in one pooled block
//   std::vector<int, PoolAllocator<int>> v;                 // a container's buffers from the pool
#include <cstddef>
#include <memory>

namespace BlockPool {
inline constexpr std::size_t kStep = 16;
inline constexpr std::size_t kLargest = 512;
void* Allocate(std::size_t bytes);
void Free(void* block, std::size_t bytes) noexcept;  // `bytes` as given to Allocate
}  // namespace BlockPool

template <typename T>
struct PoolAllocator {
    using value_type = T;
    static_assert(alignof(T) <= alignof(std::max_align_t), "pooled blocks have the heap's alignment");

    PoolAllocator() noexcept = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT: rebinds, as allocators do

    T* allocate(std::size_t n) { return static_cast<T*>(BlockPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { BlockPool::Free(p, n * sizeof(T)); }

    template <typename U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

// A shared object whose memory (with its reference counts) comes from the pool. The block goes
// back only once the last shared and weak reference are gone, so a weak reference never sees a
// newer object in its place.
template <typename T, typename... Args>
std::shared_ptr<T> MakePooled(Args&&... args) {
    return std::allocate_shared<T>(PoolAllocator<T>{}, std::forward<Args>(args)...);
}

// For a class whose objects come from the pool with plain new and delete.
#define SUNDOWN_POOLED_NEW                                                              \
    static void* operator new(std::size_t bytes) { return BlockPool::Allocate(bytes); } \
    static void operator delete(void* block, std::size_t bytes) noexcept { BlockPool::Free(block, bytes); }
