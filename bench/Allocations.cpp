// Every heap allocation of the bench binary goes through here: malloc, calloc, realloc and
// aligned_alloc (operator new comes through malloc), so a group can count those made while it
// measures (bench::CountAllocations). Each is put down to SDL when SDL's code is on the stack.
// With SUNDOWN_ALLOC_STACKS=1 in the environment, the distinct call stacks of our own allocations
// are kept as well and printed on stderr (resolved by addr2line) when the count stops: where to look
// when a figure that should be 0 is not.
#include "Bench.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// Distinct stacks of our allocations, in fixed storage: the hook itself must not allocate.
constexpr int kStackDepth = 32;
struct Stack {
    void* frames[kStackDepth];
    int depth = 0;
    long long count = 0;
};
bool g_keepStacks = false;
Stack g_stacks[256];
int g_stackCount = 0;
long long g_stacksDropped = 0;          // allocations whose stack found no room
std::atomic<bool> g_stacksBusy{false};  // held while a thread adds to the table

void KeepStack(void* const* frames, int depth) {
    if (g_stacksBusy.exchange(true, std::memory_order_acquire)) return;
    Stack* found = nullptr;
    for (int i = 0; i < g_stackCount && !found; ++i) {
        Stack& s = g_stacks[i];
        if (s.depth == depth && std::memcmp(s.frames, frames, sizeof(void*) * depth) == 0) found = &s;
    }
    if (!found && g_stackCount < static_cast<int>(std::size(g_stacks))) {
        found = &g_stacks[g_stackCount++];
        std::memcpy(found->frames, frames, sizeof(void*) * depth);
        found->depth = depth;
        found->count = 0;
    }
    if (found) ++found->count;
    else ++g_stacksDropped;
    g_stacksBusy.store(false, std::memory_order_release);
}

// "function at file:line" (with the functions inlined there) for every return address, by one
// addr2line run per module.
std::map<void*, std::string> Resolve(const std::vector<void*>& pcs) {
    std::map<std::string, std::vector<std::pair<void*, std::uintptr_t>>> byModule;
    std::map<void*, std::string> out;
    for (void* pc : pcs) {
        Dl_info info{};
        if (!dladdr(pc, &info) || !info.dli_fname) {
            out[pc] = "    ?\n";
            continue;
        }
        // The call's own address, not the one it returns to.
        const auto offset =
            reinterpret_cast<std::uintptr_t>(pc) - reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
        byModule[info.dli_fname].emplace_back(pc, offset);
    }
    for (const auto& [module, entries] : byModule) {
        // With -a each address's lines (one per function inlined there) start with the address.
        std::string command = "addr2line -a -f -C -i -p -e '" + module + "'";
        char hex[32];
        for (const auto& [pc, offset] : entries) {
            std::snprintf(hex, sizeof hex, " 0x%zx", static_cast<std::size_t>(offset));
            command += hex;
        }
        command += " 2>/dev/null";
        std::vector<std::string> texts;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char line[1024];
            while (std::fgets(line, sizeof line, pipe)) {
                const char* text = line;
                if (std::strncmp(line, "0x", 2) == 0) {
                    texts.emplace_back();
                    if (const char* colon = std::strstr(line, ": ")) text = colon + 2;
                }
                if (!texts.empty()) texts.back() += std::string("    ") + text;
            }
            pclose(pipe);
        }
        for (std::size_t i = 0; i < entries.size(); ++i)
            out[entries[i].first] = i < texts.size() && !texts[i].empty() ? texts[i] : "    " + module + "\n";
    }
    return out;
}

void PrintStacks(long long ours) {
    std::fprintf(stderr, "bench: a count stopped at %lld allocation(s) of ours\n", ours);
    std::vector<void*> pcs;
    for (int i = 0; i < g_stackCount; ++i)
        for (int f = 2; f < g_stacks[i].depth; ++f) pcs.push_back(g_stacks[i].frames[f]);
    std::sort(pcs.begin(), pcs.end());
    pcs.erase(std::unique(pcs.begin(), pcs.end()), pcs.end());
    const std::map<void*, std::string> where = Resolve(pcs);
    // The most frequent first.
    std::sort(g_stacks, g_stacks + g_stackCount,
              [](const Stack& a, const Stack& b) { return a.count > b.count; });
    for (int i = 0; i < g_stackCount; ++i) {
        const Stack& s = g_stacks[i];
        std::fprintf(stderr, "bench: %lld allocation(s) of ours at:\n", s.count);
        // Frame 0 is this hook, frame 1 the allocation function.
        for (int f = 2; f < s.depth; ++f) std::fputs(where.at(s.frames[f]).c_str(), stderr);
    }
    if (g_stacksDropped)
        std::fprintf(stderr, "bench: %lld allocation(s) of ours at further stacks\n", g_stacksDropped);
    g_stackCount = 0;
    g_stacksDropped = 0;
}

void CountAllocation() {
    if (!g_counting.load(std::memory_order_relaxed) || t_counting) return;
    t_counting = true;
    void* frames[kStackDepth];
    const int n = backtrace(frames, kStackDepth);
    bool sdl = false;
    for (int i = 1; i < n && !sdl; ++i) sdl = InSdl(frames[i]);
    (sdl ? g_sdl : g_ours).fetch_add(1, std::memory_order_relaxed);
    if (!sdl && g_keepStacks) KeepStack(frames, n);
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
            const char* stacks = std::getenv("SUNDOWN_ALLOC_STACKS");
            g_keepStacks = stacks && *stacks && std::strcmp(stacks, "0") != 0;
            void* warm[4];
            backtrace(warm, 4);
            return true;
        }();
        (void)ready;
    }
    g_counting = false;
    const Allocations counted{g_ours.exchange(0), g_sdl.exchange(0)};
    if (g_keepStacks && !on) PrintStacks(counted.ours);
    g_counting = on;
    return counted;
}
