/*
 * Checks which texts JsonSource::Parse refuses and where it places the fault. Each bad text must
 * give exactly one problem and leave the output null, so a caller cannot go on with half a
 * document. A sound text then shows that the checks for depth and repeated keys do not refuse too
 * much.
 */
#include "platform/content/JsonSource.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonSource, UnusableTextIsOneProblemWithItsPosition) {
    struct Case {
        std::string text;
        const char* message;
        int line, column;
    };
    // Lines and columns count from 1; 0, 0 means that no position is given, as for duplicate keys.
    // With 64 levels allowed, the 65th bracket is the one reported.
    const Case cases[] = {
        {"", "malformed JSON", 1, 1},
        {"{\"a\": 1,\n \"b\": }", "malformed JSON: syntax error", 2, 7},
        {"{\"a\": 1}\n\n  x", "malformed JSON", 3, 3},
        {"[1,\n 2e99999]", "malformed JSON: number overflow", 2, 2},  // out of range, not a syntax error
        {"{\"a\": \"\xff\"}", "malformed JSON", 1, 8},                // not UTF-8
        {std::string(100, '[') + std::string(100, ']'), "nested deeper than 64 levels", 1, 65},
        {"{\"a\": 1, \"a\": 2}", "duplicate key \"a\"", 0, 0},
        {"{\"k\": {\"x\": 1, \"x\": 1}, \"x\": 2}", "duplicate key \"x\"", 0, 0},
    };
    for (const Case& c : cases) {
        nlohmann::json out;
        ContentProblems problems;
        EXPECT_FALSE(JsonSource::Parse(c.text, "f.json", out, problems)) << c.text;
        ASSERT_EQ(problems.Count(), 1u) << c.text << "\n" << problems.Summary();
        const ContentProblem& p = problems.All()[0];
        EXPECT_NE(p.message.find(c.message), std::string::npos) << p.ToString();
        EXPECT_EQ(p.line, c.line) << p.ToString();
        EXPECT_EQ(p.column, c.column) << p.ToString();
        EXPECT_TRUE(out.is_null());
    }
}

TEST(JsonSource, SoundTextParsesAndStringsInsideDoNotCountAsNesting) {
    nlohmann::json out;
    ContentProblems problems;
    // The 200 brackets are inside a string, and the escaped quote after them must not end it
    // early. Key "a" recurs, but each time in a different object, so it is no duplicate.
    const std::string text = R"({"a": ")" + std::string(200, '[') + R"(\"", "b": [{"a": 1}, {"a": 2}]})";
    EXPECT_TRUE(JsonSource::Parse(text, "f.json", out, problems)) << problems.Summary();
    EXPECT_EQ(out["b"][1]["a"], 2);
}

}  // namespace
