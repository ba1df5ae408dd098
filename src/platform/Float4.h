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
