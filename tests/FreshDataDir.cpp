// No test touches the player's own data directory, and no two test processes share one: each test
// process saves into a fresh, empty directory of its own under the build tree (removed at exit), so
// a level that reads or saves preferences and analytics starts as on a first launch, whatever
// $SUNDOWN_DATA_DIR the developer's shell names and however many processes ctest runs at once.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct FreshDataDir {
    std::filesystem::path dir;
    FreshDataDir() {
        const std::filesystem::path root = std::filesystem::path(SUNDOWN_BINARY_DIR) / "test-data";
        std::error_code error;
        std::filesystem::create_directories(root, error);
        std::string pattern = (root / "run-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            // Never fall back on the player's directory.
            std::fprintf(stderr, "FreshDataDir: cannot create %s\n", pattern.c_str());
            std::abort();
        }
        dir = pattern;
        setenv("SUNDOWN_DATA_DIR", pattern.c_str(), 1);
    }
    ~FreshDataDir() {
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
} freshDataDir;

}  // namespace
