/*
 * Keeps the list of benchmark groups and prints their figures. Registrars fill the list during
 * static initialisation; later, each reported name and unit is made a single field, the value is
 * formatted, and the three go out as one line. Figures go to stdout and complaints to stderr, so
 * the lines that are compared stay free of messages.
 */
#include "Bench.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace bench {

namespace {

// Whitespace would split a field of the "name value unit" line.
std::string OneField(std::string_view text, const char* what) {
    std::string field(text);
    if (field.empty()) {
        std::fprintf(stderr, "bench: empty %s reported; printing '-' (give every figure a %s)\n", what, what);
        return "-";
    }
    bool changed = false;
    for (char& c : field) {
        // The cast matters: isspace is undefined for a negative char, which a byte of UTF-8 text
        // can be.
        if (std::isspace(static_cast<unsigned char>(c))) {
            c = '_';
            changed = true;
        }
    }
    if (changed) {
        std::fprintf(stderr, "bench: %s '%.*s' has whitespace; printing '%s'\n", what,
                     static_cast<int>(text.size()), text.data(), field.c_str());
    }
    return field;
}

}  // namespace

std::vector<Group>& Groups() {
    // Built on the first call, so a registrar in another source file can use it whatever order the
    // static initialisers run in.
    static std::vector<Group> groups;
    return groups;
}

// Only a view of the name is stored, so its text must outlive the list; the macro passes a string
// literal.
Registrar::Registrar(std::string_view name, GroupFunction run) { Groups().push_back(Group{name, run}); }

std::string FormatValue(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Zero has no logarithm, so it must leave before the magnitude is taken.
    if (value == 0) return "0";
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    char text[64];
    if (magnitude < -6 || magnitude > 17) {
        // Fixed notation would lose every digit (or print a number nobody can read).
        std::snprintf(text, sizeof text, "%.4g", value);
        return text;
    }
    // 4.2 has magnitude 0 and prints as "4.200", trimmed below to "4.2"; 0.0001234 has magnitude
    // -4 and gets 7 decimals. From magnitude 3 up there are none, so 123456 keeps all its digits.
    // The limit of 9 is just enough for magnitude -6.
    const int decimals = std::clamp(3 - magnitude, 0, 9);
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out(text);
    // Zeros are trimmed only after a decimal point; "1200" must keep its own.
    if (out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.') out.pop_back();
    }
    return out;
}

void Report(std::string_view name, double value, std::string_view unit) {
    const std::string line = OneField(name, "name") + ' ' + FormatValue(value) + ' ' + OneField(unit, "unit");
    std::printf("%s\n", line.c_str());
    // Flushed per line, so figures already reported are not lost if a later group crashes.
    std::fflush(stdout);
}

namespace detail {
void ComplainNothingToTime(std::size_t iterations, int repeats) {
    std::fprintf(stderr, "bench: nothing to time (%zu iterations, %d repeats); both must be at least 1\n",
                 iterations, repeats);
}
}  // namespace detail

}  // namespace bench
