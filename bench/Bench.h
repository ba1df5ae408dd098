#pragma once
// A small benchmark harness. A group is a function registered with SUNDOWN_BENCH(name); it measures
// what it likes and reports each figure with Report(name, value, unit), which prints one
// "name value unit" line on stdout. Runs are compared line by line, so keep names stable.
//
//   SUNDOWN_BENCH(scene_update) {
//       Scene scene = MakeTestScene(1000);
//       const double ns = MinNanosPerIteration(200, [&] { scene.Update(); });
//       Report("update_ns_per_component", ns / 1000, "ns");
//   }
#include <chrono>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class ContentLibrary;

namespace bench {

using GroupFunction = void (*)();

struct Group {
    std::string_view name;
    GroupFunction run = nullptr;
};

// Every registered group, in registration order.
std::vector<Group>& Groups();

// Registers a group from a static initialiser, so every group exists before main() runs.
struct Registrar {
    Registrar(std::string_view name, GroupFunction run);
};

// Prints "name value unit". Whitespace in name or unit would break the line format, so it becomes '_'.
void Report(std::string_view name, double value, std::string_view unit);

// Heap allocations (malloc, calloc, realloc, aligned_alloc, operator new) made in our code and in
// SDL's (SDL's own code on the stack).
struct Allocations {
    long long ours = 0;
    long long sdl = 0;
    long long all() const { return ours + sdl; }
};

// Starts (true) or stops (false) counting heap allocations; returns the counts since the last call
// and starts the next count at 0.
Allocations CountAllocations(bool on);

// The median milliseconds, over `runs` fresh engines (with Input, EventSystem and SceneManager), of
// loading `scene` from `library` and running its first frame; NaN when it does not load.
double LevelLoadMs(ContentLibrary& library, const std::string& scene, int runs);

// Four significant digits without an exponent ("4.2", "1235", "0.0001234"); "nan" and "inf" as such.
std::string FormatValue(double value);

// Makes the compiler treat `value` as read (and possibly written) here, so the work that produced it
// cannot be optimised away.
template <typename T>
inline void DoNotOptimize(const T& value) {
    asm volatile("" : : "g"(&value) : "memory");
}

// Makes the compiler assume all memory may have been read and written here.
inline void ClobberMemory() { asm volatile("" : : : "memory"); }

// Runs `body` `iterations` times in a row, `repeats` times over, and returns the fastest repeat's
// nanoseconds per iteration: the minimum is the figure least disturbed by the rest of the machine.
// `body` may take the iteration index (std::size_t). Returns NaN if there is nothing to time.
template <typename Body>
double MinNanosPerIteration(std::size_t iterations, Body&& body, int repeats = 5);

namespace detail {
void ComplainNothingToTime(std::size_t iterations, int repeats);
}

template <typename Body>
double MinNanosPerIteration(std::size_t iterations, Body&& body, int repeats) {
    if (iterations == 0 || repeats < 1) {
        detail::ComplainNothingToTime(iterations, repeats);
        return std::numeric_limits<double>::quiet_NaN();
    }
    using Clock = std::chrono::steady_clock;
    double best = std::numeric_limits<double>::infinity();
    for (int r = 0; r < repeats; ++r) {
        const Clock::time_point start = Clock::now();
        for (std::size_t i = 0; i < iterations; ++i) {
            if constexpr (std::is_invocable_v<Body&, std::size_t>) {
                body(i);
            } else {
                body();
            }
            ClobberMemory();
        }
        const std::chrono::duration<double, std::nano> elapsed = Clock::now() - start;
        if (elapsed.count() < best) best = elapsed.count();
    }
    return best / static_cast<double>(iterations);
}

}  // namespace bench

// Defines and registers a benchmark group; the group's body follows the macro. The body is a member
// of namespace bench, so Report, MinNanosPerIteration and DoNotOptimize need no qualification; two
// groups of the same name fail to link.
#define SUNDOWN_BENCH(group)                                           \
    namespace bench::groups {                                          \
    void group();                                                      \
    static const ::bench::Registrar registrar_##group{#group, &group}; \
    }                                                                  \
    void bench::groups::group()
