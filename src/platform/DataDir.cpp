/*
 * Chooses the data directory from the first usable source, in a fixed order, and gives an empty
 * path when there is none; it creates nothing on disk.
 */
#include "platform/DataDir.h"

#include <cstdlib>

namespace {

std::filesystem::path& ExplicitDir() {
    static std::filesystem::path dir;
    return dir;
}

bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

void DataDir::SetExplicit(const std::filesystem::path& dir) { ExplicitDir() = dir; }

std::filesystem::path DataDir::Path() {
    return Resolve(ExplicitDir(), std::getenv("SUNDOWN_DATA_DIR"), std::getenv("XDG_DATA_HOME"),
                   std::getenv("HOME"));
}

// Takes the environment's values as arguments, so the order can be tried without changing the
// environment.
std::filesystem::path DataDir::Resolve(const std::filesystem::path& explicitDir, const char* sundownDataDir,
                                       const char* xdgDataHome, const char* home) {
    if (!explicitDir.empty()) return explicitDir;
    if (IsSet(sundownDataDir)) return sundownDataDir;
    // A relative value is passed over and HOME is tried next.
    if (IsSet(xdgDataHome) && std::filesystem::path(xdgDataHome).is_absolute())
        return std::filesystem::path(xdgDataHome) / "sundown";
    if (IsSet(home)) return std::filesystem::path(home) / ".local" / "share" / "sundown";
    return {};
}
