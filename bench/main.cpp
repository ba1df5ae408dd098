// sundown_bench: runs every registered benchmark group, or those whose names contain one of the
// filters given on the command line. Figures go to stdout, one "name value unit" line each.
#include "Bench.h"

#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: sundown_bench [--list] [FILTER...]\n"
    "Runs every benchmark group, or those whose names contain a FILTER, and prints one\n"
    "\"name value unit\" line per figure.\n"
    "  --list   print the group names and exit\n"
    "  --help   print this and exit\n";

// A case-sensitive substring test, with several filters joined by "or". The filter "rope" picks
// rope_bridge, while "ad" picks both ad_loads and main_thread_handover, whose "thread" contains
// it. An empty filter string matches every name.
bool Selected(std::string_view name, const std::vector<std::string_view>& filters) {
    if (filters.empty()) return true;
    for (std::string_view f : filters) {
        if (name.find(f) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    bool list = false;
    std::vector<std::string_view> filters;
    for (int i = 1; i < argc; ++i) {
        // The views kept in filters point into argv, which lasts as long as main does. Arguments
        // are handled left to right, so --help ends the run before a later unknown option is
        // refused.
        const std::string_view arg = argv[i];
        if (arg == "--list") {
            list = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg.starts_with("-")) {
            std::fprintf(stderr, "sundown_bench: unknown option '%s' (see --help)\n", argv[i]);
            return 2;
        } else {
            filters.push_back(arg);
        }
    }

    std::vector<const bench::Group*> chosen;
    for (const bench::Group& g : bench::Groups()) {
        if (Selected(g.name, filters)) chosen.push_back(&g);
    }
    // Filters that match nothing are a usage error (2), so a mistyped name doesn't pass for a
    // successful run; an empty registry without filters is no failure (0).
    if (chosen.empty()) {
        if (!filters.empty()) {
            std::fprintf(stderr, "sundown_bench: no benchmark group matches the filters (see --list)\n");
            return 2;
        }
        std::fprintf(stderr, "sundown_bench: no benchmark groups are registered\n");
        return 0;
    }

    if (list) {
        // The precision passes the name's length, so the view needs no terminating NUL.
        for (const bench::Group* g : chosen)
            std::printf("%.*s\n", static_cast<int>(g->name.size()), g->name.data());
        return 0;
    }

    int failures = 0;
    for (const bench::Group* g : chosen) {
        // A std::exception ends only its own group: the later groups still run, and the exit
        // status becomes 1.
        try {
            g->run();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sundown_bench: group %.*s failed: %s\n", static_cast<int>(g->name.size()),
                         g->name.data(), e.what());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
