#pragma once
// Owned objects keyed by their type, one per type, kept in the order they were made: the engine's
// modules and a scene's services.
#include <memory>
#include <utility>
#include <vector>

namespace type_map_detail {
// One object per type, so a type is told by an address: looked up every frame, a type_info
// comparison falls back to comparing the mangled names for every entry that does not match.
template <typename T>
inline constexpr char kKey = 0;
}  // namespace type_map_detail

template <typename Base>
class TypeMap {
public:
    TypeMap() = default;
    TypeMap(const TypeMap&) = delete;
    TypeMap& operator=(const TypeMap&) = delete;
    ~TypeMap() { clear(); }

    // The T of this map, made from `args` on first request.
    template <typename T, typename... Args>
    T& GetOrCreate(Args&&... args) {
        if (T* found = Find<T>()) return *found;
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        entries_.emplace_back(&type_map_detail::kKey<T>, std::move(owned));
        return ref;
    }
    template <typename T>
    T* Find() const {
        for (auto& [type, object] : entries_)
            if (type == &type_map_detail::kKey<T>) return static_cast<T*>(object.get());
        return nullptr;
    }
    // By index, so that an entry made while the entries are being visited is safe.
    std::size_t size() const { return entries_.size(); }
    Base& operator[](std::size_t i) const { return *entries_[i].second; }
    // Newest first, each taken out before it is destroyed: a destructor that looks up another entry
    // finds it alive or not at all.
    void clear() {
        while (!entries_.empty()) {
            std::unique_ptr<Base> last = std::move(entries_.back().second);
            entries_.pop_back();
            last.reset();
        }
    }

private:
    std::vector<std::pair<const char*, std::unique_ptr<Base>>> entries_;
};
