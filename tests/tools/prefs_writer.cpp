// Child program for the preference store's crash test: saves one generation of keys after another
// into the store in the given directory until it is killed. It resumes after the generation already
// stored, so generations only grow across runs. Once the store is open it writes one byte to stdout,
// so that the test times its kill from there and not from a start-up that may be slow.
//
// Generation g: ints "slot0".."slot7" = g * 8 + i, "label" = "generation <g>", "ratio" = g + 0.25,
// and "odd" = 1 only while g is odd (deleted otherwise).
#include "platform/Preferences.h"

#include <climits>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: prefs_writer DIR\n");
        return 2;
    }
    Preferences prefs;
    if (!prefs.Open(argv[1])) return 1;
    std::fputc('.', stdout);
    std::fflush(stdout);
    for (int g = prefs.GetInt("slot0") / 8 + 1; g < INT_MAX / 8; ++g) {
        for (int i = 0; i < 8; ++i) prefs.SetInt("slot" + std::to_string(i), g * 8 + i);
        prefs.SetString("label", "generation " + std::to_string(g));
        prefs.SetFloat("ratio", static_cast<float>(g) + 0.25f);
        if (g % 2 == 1) prefs.SetInt("odd", 1);
        else prefs.DeleteKey("odd");
        if (!prefs.Save()) return 1;
    }
    return 0;
}
