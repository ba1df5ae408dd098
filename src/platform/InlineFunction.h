#pragma once
// A move-only callable that keeps what it calls inside itself: a lambda of up to Capacity bytes
// (captures and all) that moves without throwing is stored in place, so making, moving and calling
// one never touches the heap. A larger callable still works; it is kept on the heap, as
// std::function keeps anything bigger than two pointers. Meant for callbacks made over and over in
// a running game (ad answers, event listeners, hand-overs between threads), where std::function's
// small room would put nearly every capture on the heap.
//
//   InlineFunction<void(int)> f = [this, name](int n) { Use(name, n); };
//   if (f) f(3);
//
// Calling an empty one is undefined, as is calling a std::function that holds nothing.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

template <typename Signature, std::size_t Capacity = 48>
class InlineFunction;

template <typename R, typename... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    // Whether a callable of type F is kept in place.
    template <typename F>
    static constexpr bool kFitsInPlace =
        sizeof(F) <= Capacity &&
        alignof(F) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<F>;

    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}

    template <typename F, typename D = std::decay_t<F>,
              typename =
                  std::enable_if_t<!std::is_same_v<D, InlineFunction> && !std::is_same_v<D, std::nullptr_t> &&
                                   std::is_invocable_r_v<R, D&, Args...>>>
    InlineFunction(F&& f) {  // NOLINT: converts like std::function
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> ||
                      requires(const D& d) { d == nullptr; }) {
            if (f == nullptr) return;  // an empty function pointer or std::function makes an empty one
        }
        if constexpr (kFitsInPlace<D>) {
            ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
            ops_ = &kInPlace<D>;
        } else {
            *reinterpret_cast<D**>(storage_) = new D(std::forward<F>(f));
            ops_ = &kOnHeap<D>;
        }
    }

    InlineFunction(InlineFunction&& o) noexcept : ops_(o.ops_) {
        if (ops_) {
            ops_->move(storage_, o.storage_);
            o.ops_ = nullptr;
        }
    }
    InlineFunction& operator=(InlineFunction&& o) noexcept {
        if (this != &o) {
            Reset();
            if (o.ops_) {
                o.ops_->move(storage_, o.storage_);
                ops_ = std::exchange(o.ops_, nullptr);
            }
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }
    bool operator==(std::nullptr_t) const noexcept { return ops_ == nullptr; }

    // Const as std::function's is: calling may change what the callable holds.
    R operator()(Args... args) const {
        return ops_->call(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
    }

private:
    struct Ops {
        R (*call)(void* self, Args&&... args);
        void (*move)(void* to, void* from) noexcept;  // `from` is left destroyed
        void (*destroy)(void* self) noexcept;
    };
    template <typename D>
    static constexpr Ops kInPlace{
        [](void* self, Args&&... args) -> R { return (*static_cast<D*>(self))(std::forward<Args>(args)...); },
        [](void* to, void* from) noexcept {
            ::new (to) D(std::move(*static_cast<D*>(from)));
            static_cast<D*>(from)->~D();
        },
        [](void* self) noexcept { static_cast<D*>(self)->~D(); }};
    template <typename D>
    static constexpr Ops kOnHeap{
        [](void* self, Args&&... args) -> R {
            return (**static_cast<D**>(self))(std::forward<Args>(args)...);
        },
        [](void* to, void* from) noexcept { *static_cast<D**>(to) = *static_cast<D**>(from); },
        [](void* self) noexcept { delete *static_cast<D**>(self); }};

    void Reset() noexcept {
        if (ops_) std::exchange(ops_, nullptr)->destroy(storage_);
    }

    alignas(std::max_align_t) unsigned char storage_[Capacity < sizeof(void*) ? sizeof(void*) : Capacity];
    const Ops* ops_ = nullptr;
};
