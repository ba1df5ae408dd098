// Every heap allocation of the bench binary goes through here: malloc, calloc, realloc and
// aligned_alloc (operator new comes through malloc), so a group can count those made while it
// measures (bench::CountAllocations). Each is put down to SDL when SDL's code is on the stack.
#include "Bench.h"

#include <execinfo.h>
#include <link.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long long> g_ours{0}, g_sdl{0};
thread_local bool t_counting = false;  // the count's own work (the stack walk) is not counted

struct Range {
    std::uintptr_t begin = 0, end = 0;
};
Range g_sdlCode[32];
int g_sdlRanges = 0;

// The executable segments of SDL and its add-on libraries (SDL2_ttf, SDL2_image).
int NoteSdlCode(dl_phdr_info* info, std::size_t, void*) {
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libSDL2")) return 0;
    for (int i = 0; i < info->dlpi_phnum && g_sdlRanges < 32; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        const std::uintptr_t at = info->dlpi_addr + ph.p_vaddr;
        g_sdlCode[g_sdlRanges++] = {at, at + ph.p_memsz};
    }
    return 0;
}

bool InSdl(void* pc) {
    const auto a = reinterpret_cast<std::uintptr_t>(pc);
    for (int i = 0; i < g_sdlRanges; ++i)
        if (a >= g_sdlCode[i].begin && a < g_sdlCode[i].end) return true;
    return false;
}

void CountAllocation() {
    if (!g_counting.load(std::memory_order_relaxed) || t_counting) return;
    t_counting = true;
    void* frames[32];
    const int n = backtrace(frames, 32);
    bool sdl = false;
    for (int i = 1; i < n && !sdl; ++i) sdl = InSdl(frames[i]);
    (sdl ? g_sdl : g_ours).fetch_add(1, std::memory_order_relaxed);
    t_counting = false;
}
}  // namespace

extern "C" void* malloc(std::size_t size) {
    CountAllocation();
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
    CountAllocation();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
    CountAllocation();
    return __libc_realloc(p, size);
}
extern "C" void* aligned_alloc(std::size_t align, std::size_t size) {
    CountAllocation();
    return __libc_memalign(align, size);
}

bench::Allocations bench::CountAllocations(bool on) {
    if (on) {
        // SDL is loaded by now (it is linked in); the unwinder is loaded here, not inside a count.
        static const bool ready = [] {
            dl_iterate_phdr(NoteSdlCode, nullptr);
            void* warm[4];
            backtrace(warm, 4);
            return true;
        }();
        (void)ready;
    }
    g_counting = false;
    const Allocations counted{g_ours.exchange(0), g_sdl.exchange(0)};
    g_counting = on;
    return counted;
}
