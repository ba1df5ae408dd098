#pragma once
// Four floats worked on at once, lane by lane, with the compiler's vector types (GCC and Clang):
// where the target has vector instructions they are used, elsewhere each lane is worked out alone.
// Every operation rounds each lane exactly as the same float operation alone would, so results are
// the same bits in every build.
#include <cmath>

using Float4 = float __attribute__((vector_size(16)));
// Lane masks: all bits set where a comparison of Float4s holds, none where it does not.
using Mask4 = int __attribute__((vector_size(16)));

inline Float4 Sqrt(Float4 v) {
#if defined(__SSE2__)
    return __builtin_ia32_sqrtps(v);
#else
    return Float4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// The lanes of `v` where `m` is set, of `otherwise` elsewhere.
inline Float4 Select(Mask4 m, Float4 v, Float4 otherwise) {
    return (Float4)((m & (Mask4)v) | (~m & (Mask4)otherwise));  // vector casts keep the bits
}

// The lanes of a pair of vectors moved one along: {a1, a2, a3, b0} (down) or {a3, b0, b1, b2} (up).
template <bool kUp>
inline Float4 ShiftLanes(Float4 a, Float4 b) {
#if defined(__SSE2__)
    const Float4 ends = __builtin_ia32_shufps(a, b, 0x0f);  // {a3, a3, b0, b0}
    return kUp ? __builtin_ia32_shufps(ends, b, 0x98) : __builtin_ia32_shufps(a, ends, 0x89);
#else
    return kUp ? __builtin_shufflevector(a, b, 3, 4, 5, 6) : __builtin_shufflevector(a, b, 1, 2, 3, 4);
#endif
}
