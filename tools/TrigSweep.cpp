// Holds the program's sinf, cosf and sincosf to the long series they must agree with, bit for bit,
// over every one of the 2^32 floats (some minutes of a few cores). Run it after any change to
// src/platform/FloatTrig.cpp:
//
//   cmake --build build/release --target sundown_trig_sweep && build/release/sundown_trig_sweep [THREADS]
//
// Prints how many floats give other bits (and the first few) and exits non-zero if any do.
#include "platform/FloatTrig.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

bool Same(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

struct Share {
    std::uint64_t differing = 0;
    std::vector<std::uint32_t> first;  // a few of the floats that differ
};

// Every float whose bits are `start` modulo `step`. Called through pointers, so the compiler folds
// no sinf and cosf of one angle into a sincosf: each function is checked on its own.
void Sweep(std::uint64_t start, std::uint64_t step, Share& out) {
    float (*volatile sin)(float) = ::sinf;
    float (*volatile cos)(float) = ::cosf;
    void (*volatile both)(float, float*, float*) = ::sincosf;
    for (std::uint64_t bits = start; bits < (std::uint64_t{1} << 32); bits += step) {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        const float s = FloatTrig::SeriesSin(x), c = FloatTrig::SeriesCos(x);
        float bs, bc;
        both(x, &bs, &bc);
        if (Same(sin(x), s) && Same(cos(x), c) && Same(bs, s) && Same(bc, c)) continue;
        if (out.first.size() < 8) out.first.push_back(static_cast<std::uint32_t>(bits));
        ++out.differing;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int threads = std::clamp(argc > 1 ? std::atoi(argv[1]) : 3, 1, 64);
    std::vector<Share> shares(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back(Sweep, static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(threads),
                             std::ref(shares[static_cast<std::size_t>(i)]));
    for (std::thread& w : workers) w.join();
    std::uint64_t differing = 0;
    for (const Share& share : shares) {
        differing += share.differing;
        for (const std::uint32_t bits : share.first) {
            const float x = std::bit_cast<float>(bits);
            std::printf("%a (0x%08x): sin %a cos %a, the series %a %a\n", static_cast<double>(x), bits,
                        static_cast<double>(::sinf(x)), static_cast<double>(::cosf(x)),
                        static_cast<double>(FloatTrig::SeriesSin(x)),
                        static_cast<double>(FloatTrig::SeriesCos(x)));
        }
    }
    std::printf("%llu of 2^32 floats give other bits than the series\n",
                static_cast<unsigned long long>(differing));
    return differing == 0 ? 0 : 1;
}
