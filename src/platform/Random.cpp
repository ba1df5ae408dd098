#include "platform/Random.h"

#include <utility>

namespace {

// splitmix64: small, fast and the same on every platform (std distributions are not).
std::uint64_t g_state = 0x5EED5EED5EED5EEDull;

std::uint64_t Next() {
    std::uint64_t z = (g_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

void Random::Seed(std::uint64_t seed) { g_state = seed; }
std::uint64_t Random::State() { return g_state; }

int Random::Range(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    // Rejection keeps every value equally likely.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    do r = Next();
    while (r >= limit);
    return static_cast<int>(lo + static_cast<std::int64_t>(r % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps, so 1.0 itself can come out.
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }
