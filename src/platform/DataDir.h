#pragma once
// Where the game keeps its own files (preference store, analytics log). The harness's --data-dir
// wins over $SUNDOWN_DATA_DIR, which wins over the XDG location ($XDG_DATA_HOME/sundown, else
// ~/.local/share/sundown). Resolving never creates anything; the users of the directory do.
#include <filesystem>

class DataDir {
public:
    // The directory given on the command line; an empty path clears it.
    static void SetExplicit(const std::filesystem::path& dir);
    // The directory in effect now, from the explicit setting and the environment. Empty when
    // nothing names one (no HOME either).
    static std::filesystem::path Path();
    // The rule behind Path(), on given values; a null or empty variable counts as unset, and a
    // relative $XDG_DATA_HOME is ignored as the XDG rules ask.
    static std::filesystem::path Resolve(const std::filesystem::path& explicitDir, const char* sundownDataDir,
                                         const char* xdgDataHome, const char* home);
};
