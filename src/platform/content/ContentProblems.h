#pragma once
// Problems found in content files. Every problem names its file and, where it has them, the object
// path and the field, so an author can go straight to it:
//   scenes/Level1.json: Rider/Body: AnimalMotor.speed: expected a number, got "fast"
//   scenes/Level1.json:3:14: malformed JSON: ...
// Loaders and the validator collect problems instead of stopping at the first one.
#include <cstddef>
#include <string>
#include <vector>

struct ContentProblem {
    std::string file;    // the content file, as the library names it
    std::string object;  // object path in the file ("Rider/Body"); empty when about the file
    std::string field;   // "AnimalMotor.speed"; empty when not about a field
    std::string message;
    int line = 0, column = 0;  // for JSON syntax errors

    std::string ToString() const;
};

class ContentProblems {
public:
    void Add(ContentProblem p) { problems_.push_back(std::move(p)); }
    void Add(std::string file, std::string object, std::string field, std::string message) {
        problems_.push_back({std::move(file), std::move(object), std::move(field), std::move(message)});
    }
    void Append(const ContentProblems& other);

    bool Empty() const { return problems_.empty(); }
    std::size_t Count() const { return problems_.size(); }
    const std::vector<ContentProblem>& All() const { return problems_; }
    void Clear() { problems_.clear(); }

    // The first problem, and how many more there are, on one line.
    std::string Summary() const;

private:
    std::vector<ContentProblem> problems_;
};
