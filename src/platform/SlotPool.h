#pragma once
// A vector of records whose freed slots are reused, each slot with a generation that changes when
// it is freed, so that a (slot, generation) reference kept elsewhere can tell a stale record from a
// live one. Slots never move to another index; growing may move the records in memory. Freeing
// never needs the heap: the free list keeps room for every slot.
#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T>
class SlotPool {
public:
    // A slot, reset to T{}: a freed one first, else a new one at the end.
    std::uint32_t Allocate() {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
            free_.reserve(slots_.capacity());
        }
        slots_[index].live = true;
        ++live_;
        return index;
    }
    // Resets the record (dropping what it holds) and makes every reference to it stale.
    void Free(std::uint32_t index) {
        Slot& s = slots_[index];
        s.value = T{};
        s.live = false;
        ++s.generation;
        free_.push_back(index);
        --live_;
    }

    bool IsLive(std::uint32_t index) const { return slots_[index].live; }
    std::uint32_t Generation(std::uint32_t index) const { return slots_[index].generation; }
    bool Valid(std::uint32_t index, std::uint32_t generation) const {
        return index < slots_.size() && slots_[index].live && slots_[index].generation == generation;
    }

    T& operator[](std::uint32_t index) { return slots_[index].value; }
    const T& operator[](std::uint32_t index) const { return slots_[index].value; }

    std::uint32_t SlotCount() const { return static_cast<std::uint32_t>(slots_.size()); }  // live or free
    std::size_t LiveCount() const { return live_; }
    std::size_t Capacity() const { return slots_.capacity(); }

private:
    struct Slot {
        T value{};
        std::uint32_t generation = 1;
        bool live = false;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};
