// A program for the browser tests (test_window.py): the game's preference store on the game's data
// directory, which the page keeps in IndexedDB. `prefs_probe set KEY N` stores the integer N and
// saves; `prefs_probe get KEY` prints the stored value, or "absent".
#include "platform/DataDir.h"
#include "platform/Preferences.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const std::string verb = argc > 2 ? argv[1] : "";
    if (!((verb == "set" && argc == 4) || (verb == "get" && argc == 3))) {
        std::fprintf(stderr, "usage: prefs_probe set KEY N | get KEY\n");
        return 2;
    }
    Preferences& prefs = Preferences::OpenShared(DataDir::Path());
    if (verb == "set") {
        prefs.SetInt(argv[2], std::atoi(argv[3]));
        return prefs.Save() ? 0 : 1;
    }
    if (prefs.HasKey(argv[2])) std::printf("%d\n", prefs.GetInt(argv[2]));
    else std::printf("absent\n");
    return 0;
}
