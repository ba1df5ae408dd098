#pragma once
// The process-wide random generator. Ranges include both ends. Seed it for reproducible runs; the
// headless harness does.
#include <cstdint>

class Random {
public:
    static void Seed(std::uint64_t seed);
    // The generator's whole state: Seed(State()) later repeats the same numbers from here on.
    static std::uint64_t State();
    static int Range(int lo, int hi);        // lo..hi inclusive; swapped if lo > hi
    static float Range(float lo, float hi);  // lo..hi inclusive
    static float Value();                    // 0..1 inclusive
};
