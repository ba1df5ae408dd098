/*
 * Turns collected content problems into text, either one line per problem or a single summary
 * line, and merges one list into another.
 */
#include "platform/content/ContentProblems.h"

#include <fmt/format.h>

namespace {

// Names and keys come from the files themselves; a problem stays one line whatever they hold.
void AppendOneLine(std::string& out, const std::string& text) {
    // The casts matter where char is signed: a UTF-8 byte such as 0xC3 would otherwise test as
    // below 0x20 and be escaped. Byte 0x07 comes out as \x07.
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        else out += c;
    }
}

}  // namespace

std::string ContentProblem::ToString() const {
    std::string s;
    AppendOneLine(s, file);
    if (line > 0) s += fmt::format(":{}:{}", line, column);
    if (!object.empty()) AppendOneLine(s += ": ", object);
    if (!field.empty()) AppendOneLine(s += ": ", field);
    AppendOneLine(s += ": ", message);
    return s;
}

// Other must be a different list, since a vector cannot insert a range of its own elements.
void ContentProblems::Append(const ContentProblems& other) {
    problems_.insert(problems_.end(), other.problems_.begin(), other.problems_.end());
}

std::string ContentProblems::Summary() const {
    if (problems_.empty()) return {};
    std::string s = problems_.front().ToString();
    // With three problems the first is printed, followed by "and 2 more problems".
    if (problems_.size() > 1)
        s += fmt::format(" (and {} more problems; run sundown --validate)", problems_.size() - 1);
    return s;
}
