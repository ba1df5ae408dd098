#include "platform/content/ContentProblems.h"

#include <fmt/format.h>

std::string ContentProblem::ToString() const {
    std::string s = file;
    if (line > 0) s += fmt::format(":{}:{}", line, column);
    if (!object.empty()) s += ": " + object;
    if (!field.empty()) s += ": " + field;
    s += ": " + message;
    return s;
}

void ContentProblems::Append(const ContentProblems& other) {
    problems_.insert(problems_.end(), other.problems_.begin(), other.problems_.end());
}

std::string ContentProblems::Summary() const {
    if (problems_.empty()) return {};
    std::string s = problems_.front().ToString();
    if (problems_.size() > 1)
        s += fmt::format(" (and {} more problems; run sundown --validate)", problems_.size() - 1);
    return s;
}
