/*
 * Checks that faults in content files are reported with the right file, object path and message.
 * The Validator fixture writes a sound content directory; a table of BrokenCase entries then
 * replaces or adds one file at a time, and a single parameterised test opens the library, runs
 * ValidateAll and searches the collected problems. Further tests cover what the table cannot
 * express: the sound directory itself, several faults at once, nesting depth, one-line output,
 * runaway template expansion and an absent directory.
 */
#include "platform/content/ContentFixture.h"
#include "platform/content/ContentProbes.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A case is written over the sound directory from Validator::WriteSound, so its text may rely on
// what is there, such as the Arrow template with its ids root and tip, or the Counter asset of
// type OtherData.
struct BrokenCase {
    const char* what;
    const char* file;  // relative to the content directory
    // The complete new contents of the file, not a patch. The file need not exist beforehand:
    // templates/Loop.json and animation/Walker.json are created by their cases.
    const char* text;
    // Compared for equality, unlike message. The path joins object names with slashes, as in A/B;
    // an object without a name shows its place instead, as in Loop/objects[0].children[0].
    const char* object;   // the object path the problem must name ("" for none)
    const char* message;  // a part of the message
    // Both count from 1, and a line of 0 means that the position is not checked. In the malformed
    // JSON case the second line is two spaces and then {"name": "A",,}, which puts the surplus
    // comma in column 16.
    int line = 0, column = 0;
};
// Printed by name: ctest names and failure lines stay the same on every build.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }

// Each case breaks one file of an otherwise sound content directory.
const BrokenCase kBroken[] = {
    {"malformed JSON", "scenes/Level1.json", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", "",
     "malformed JSON", 2, 16},
    {"unknown component type", "scenes/Level1.json",
     R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Warp"}]}]}]})", "A/B",
     "unknown component type \"Warp\""},
    {"unknown field", "scenes/Level1.json",
     R"({"objects": [{"name": "A", "components": [{"type": "ProbeMotor", "fields": {"sped": 1}}]}]})", "A",
     "ProbeMotor.sped: unknown field"},
    {"unknown field in a record", "scenes/Level1.json",
     R"({"objects": [{"name": "A", "components": [{"type": "ProbeMotor", "fields": {"records": [{}, {"lvl": 1}]}}]}]})",
     "A", "ProbeMotor.records[1].lvl: unknown field"},
    {"wrong field type", "scenes/Level1.json",
     R"({"objects": [{"name": "A", "components": [{"type": "ProbeMotor", "fields": {"offset": [1, "2"]}}]}]})",
     "A", "ProbeMotor.offset: expected [x, y]"},
    {"run-time state set from content", "scenes/Level1.json",
     R"({"objects": [{"name": "A", "components": [{"type": "ProbeMotor", "fields": {"isBusy": true}}]}]})",
     "A", "ProbeMotor.isBusy: is run-time state"},
    {"dangling object reference", "scenes/Level1.json",
     R"({"objects": [{"name": "A", "components": [{"type": "ProbeMotor", "fields": {"target": "ghost"}}]}]})",
     "A", "ProbeMotor.target: dangling reference: no object has the id \"ghost\""},
    {"component reference to an object without it", "scenes/Level1.json",
     R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "ProbeMotor", "fields": {"peer": "a"}}]}]})",
     "A", "A has no ProbeTarget component"},
    {"dangling asset reference", "scenes/Level1.json",
     R"({"objects": [{"name": "A", "components": [{"type": "ProbeMotor", "fields": {"data": "Nope"}}]}]})",
     "A", "no data asset \"Nope\""},
    {"asset of the wrong type", "scenes/Level1.json",
     R"({"objects": [{"name": "A", "components": [{"type": "ProbeMotor", "fields": {"data": "Counter"}}]}]})",
     "A", "the asset \"Counter\" is a OtherData, not a ProbeData"},
    {"duplicate id", "scenes/Level1.json",
     R"({"objects": [{"id": "x", "name": "A"}, {"id": "x", "name": "B"}]})", "B", "duplicate id \"x\""},
    {"parent cycle", "scenes/Level1.json",
     R"({"objects": [{"id": "a", "name": "A", "parent": "b"}, {"id": "b", "name": "B", "parent": "a"}]})",
     "A", "parent cycle: A -> B -> A"},
    {"unknown parent", "scenes/Level1.json", R"({"objects": [{"name": "A", "parent": "zz"}]})", "A",
     "no object has the id \"zz\""},
    {"template that contains itself", "templates/Loop.json",
     R"({"objects": [{"name": "Loop", "children": [{"template": "Loop"}]}]})", "Loop/objects[0].children[0]",
     "the template \"Loop\" contains itself (Loop -> Loop)"},
    {"unknown layer", "scenes/Level1.json", R"({"objects": [{"name": "A", "layer": "Lava"}]})", "A",
     "unknown layer \"Lava\""},
    {"unknown tag", "scenes/Level1.json", R"({"objects": [{"name": "A", "tag": "Enemy"}]})", "A",
     "unknown tag \"Enemy\""},
    {"unknown layer in a mask", "scenes/Level1.json",
     R"({"objects": [{"name": "A", "components": [{"type": "ProbeMotor", "fields": {"ground": ["Lava"]}}]}]})",
     "A", "ProbeMotor.ground: unknown layer \"Lava\""},
    {"out-of-range enumeration by name", "scenes/Level1.json",
     R"({"objects": [{"name": "A", "components": [{"type": "ProbeMotor", "fields": {"mode": "Swim"}}]}]})",
     "A", "ProbeMotor.mode: out of range: \"Swim\" is not one of Walk, Run, Fly"},
    {"out-of-range enumeration by number", "scenes/Level1.json",
     R"({"objects": [{"name": "A", "components": [{"type": "ProbeMotor", "fields": {"mode": 3}}]}]})", "A",
     "ProbeMotor.mode: out of range: 3 is not 0..2"},
    {"event with an unknown operation", "scenes/Level1.json",
     R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "ProbeTarget"},
        {"type": "ProbeMotor", "fields": {"onFire": [{"target": "a", "component": "ProbeTarget", "call": "Miss"}]}}]}]})",
     "A", "ProbeTarget has no operation \"Miss\" (it has Hit, HitBy)"},
    {"event with an unknown target", "scenes/Level1.json",
     R"({"objects": [{"name": "A", "components": [{"type": "ProbeMotor", "fields": {"onFire": [{"target": "q", "call": "SetActive", "arg": true}]}}]}]})",
     "A", "unknown event target: no object has the id \"q\""},
    {"broken field in a template", "templates/Arrow.json",
     R"({"objects": [{"name": "Arrow", "children": [{"name": "Tip", "components": [{"type": "ProbeMotor", "fields": {"count": 1.5}}]}]}]})",
     "Arrow/Tip", "ProbeMotor.count: expected a whole number"},
    {"instance override of an object the template lacks", "scenes/Level1.json",
     R"({"objects": [{"template": "Arrow", "name": "Q", "overrides": [{"object": "ghost", "active": false}]}]})",
     "Q", "overrides[0].object: the template has no object with the id \"ghost\""},
    {"instance override of a component the object lacks", "scenes/Level1.json",
     R"({"objects": [{"template": "Arrow", "name": "Q", "overrides": [{"object": "tip", "component": "ProbeMotor", "fields": {"speed": 2}}]}]})",
     "Q/Tip", "overrides[0].component: the object has no ProbeMotor component"},
    {"instance override with a bad value", "scenes/Level1.json",
     R"({"objects": [{"template": "Arrow", "name": "Q", "overrides": [{"object": "root", "component": "ProbeMotor", "fields": {"count": 1.5}}]}]})",
     "Q", "ProbeMotor.count: expected a whole number"},
    {"instance override with an unknown key", "scenes/Level1.json",
     R"({"objects": [{"template": "Arrow", "name": "Q", "overrides": [{"object": "tip", "colour": 1}]}]})",
     "Q", "overrides[0].colour: unknown key"},
    {"template with two roots", "templates/Arrow.json", R"({"objects": [{"name": "A"}, {"name": "B"}]})", "",
     "exactly one root object, not 2"},
    {"broken data asset", "assets/Shared.json", R"({"type": "ProbeData", "fields": {"speed": true}})", "",
     "ProbeData.speed: expected a number"},
    {"unknown asset type", "assets/Shared.json", R"({"type": "Nothing"})", "",
     "unknown data asset type \"Nothing\""},
    {"machine transition to a missing state", "animation/Walker.json",
     R"({"type": "AnimationMachine", "fields": {"states": [{"name": "Idle", "clip": "Step"}],
        "transitions": [{"from": "Idle", "to": "Gallop", "hasExitTime": true}]}})",
     "", "AnimationMachine.transitions[0].to: no state \"Gallop\""},
    {"machine clip that is no clip", "animation/Walker.json",
     R"({"type": "AnimationMachine", "fields": {"states": [{"name": "Idle", "clip": "Shared"}]}})", "",
     "AnimationMachine.states[0].clip"},
    {"clip keys out of order", "animation/Step.json",
     R"({"type": "AnimationClip", "fields": {"tracks": [{"bone": "Leg", "keys": [{"time": 0.5}, {"time": 0.2}]}]}})",
     "", "AnimationClip.tracks[0].keys[1].time: keys must be in time order"},
    {"an animation asset named like another asset", "animation/Shared.json", R"({"type": "AnimationClip"})",
     "", "another asset is named \"Shared\" (assets/Shared.json)"},
    {"scene missing from build.json's list", "build.json", R"({"scenes": ["Boot", "Level1", "Level9"]})", "",
     "no file scenes/Level9.json"},
    {"unknown layer in the collision matrix", "build.json",
     R"({"scenes": ["Boot", "Level1"], "ignoreCollisions": [["Default", "Lava"]]})", "",
     "unknown layer \"Lava\""},
};

// The fixture serves both TEST_F and TEST_P. GetParam() may be called only from the TEST_P body,
// since GoogleTest stops the run when there is no parameter.
class Validator : public ContentTest, public ::testing::WithParamInterface<BrokenCase> {
protected:
    // Called by the tests instead of from SetUp, so that a test can do without it. A file a test
    // breaks must be written after this call, or the sound version would replace the broken one.
    void WriteSound() {
        content.WriteBuild(R"("Boot", "Level1")");
        // Boot and Level1 are the two scenes in the build list above, and a listed scene without a
        // file is itself a problem, so both have to exist.
        content.Write("scenes/Boot.json", R"({"objects": [{"name": "Boot"}]})");
        content.Write("scenes/Level1.json", R"({"objects": [{"name": "Level"}]})");
        content.Write("templates/Arrow.json", R"({"objects": [{"id": "root", "name": "Arrow",
            "components": [{"type": "ProbeMotor"}],
            "children": [{"id": "tip", "name": "Tip", "components": [{"type": "ProbeTarget"}]}]}]})");
        content.Write("assets/Shared.json", R"({"type": "ProbeData"})");
        content.Write("assets/Counter.json", R"({"type": "OtherData", "fields": {"n": 2}})");
        content.Write("animation/Step.json", R"({"type": "AnimationClip", "fields": {"length": 0.5}})");
    }
};

// This is the ground the table stands on: if the sound directory had a problem of its own, a
// broken case could fail validation for the wrong reason.
TEST_F(Validator, SoundContentHasNoProblems) {
    WriteSound();
    EXPECT_TRUE(library.Open(content.dir)) << library.problems().Summary();
    ContentProblems problems;
    EXPECT_TRUE(library.ValidateAll(problems)) << problems.Summary();
}

TEST_P(Validator, ReportsTheProblemWithFileAndObjectPath) {
    const BrokenCase& c = GetParam();
    WriteSound();
    content.Write(c.file, c.text);
    // The result of Open is left alone here, because a fault may lie in a scene, an asset or
    // build.json. Wherever it is met, it has to appear in the list that ValidateAll fills.
    library.Open(content.dir);
    ContentProblems problems;
    EXPECT_FALSE(library.ValidateAll(problems));
    const std::string file = content.Label(c.file);
    bool found = false;
    for (const ContentProblem& p : problems.All()) {
        const std::string text = p.ToString();
        // One fault may lead to several problems, so those with other messages are passed over.
        // Every match must have the right file and object, and found makes sure there was at least
        // one.
        if (text.find(c.message) == std::string::npos) continue;
        found = true;
        EXPECT_EQ(p.file, file) << text;
        EXPECT_EQ(p.object, c.object) << text;
        if (c.line) {
            EXPECT_EQ(p.line, c.line) << text;
            EXPECT_EQ(p.column, c.column) << text;
        }
        // Searching backwards from position 0 can match only at the very start, which makes rfind
        // a test for a prefix.
        EXPECT_EQ(text.rfind(file, 0), 0u) << "every line starts with its file: " << text;
    }
    EXPECT_TRUE(found) << "no problem says \"" << c.message << "\"; got:\n"
                       << [&] {
                              // GoogleTest evaluates what is streamed into an expectation only
                              // when it fails, so this list is not built on a passing run.
                              std::string all;
                              for (const ContentProblem& p : problems.All()) all += p.ToString() + "\n";
                              return all;
                          }();
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "malformed JSON"
// becomes malformed_JSON. Names must also be unique: two descriptions that differ only in
// punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Cases, Validator, ::testing::ValuesIn(kBroken), [](const auto& info) {
    std::string name = info.param.what;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    // The cast to unsigned char in the loop above matters because std::isalnum is undefined for
    // negative values, which a plain char can hold.
    return name;
});

TEST_F(Validator, CollectsEveryProblemOfAFileInsteadOfStoppingAtTheFirst) {
    WriteSound();
    content.Write("scenes/Level1.json", R"({"objects": [
        {"name": "A", "tag": "Enemy", "layer": "Lava"},
        {"name": "B", "components": [{"type": "ProbeMotor", "fields": {"speed": "x", "count": "y", "nope": 1}}]},
        {"name": "C", "components": [{"type": "Warp"}]}]})");
    library.Open(content.dir);
    ContentProblems problems;
    library.ValidateAll(problems);
    // A has an unknown tag and an unknown layer, B has two values of the wrong type and an unknown
    // field, and C has an unknown component type: 2 + 3 + 1 = 6.
    EXPECT_EQ(problems.Count(), 6u) << problems.Summary();
}

TEST_F(Validator, DuplicateKeysAndDeepNestingAreProblemsNotSurprises) {
    WriteSound();
    content.Write("scenes/Level1.json", R"({"objects": [{"name": "A", "name": "B"}]})");
    // None of the 200 brackets is ever closed. The depth limit must therefore be checked on the
    // way down; a parser that looked at it afterwards would report the early end of the text
    // instead.
    std::string deep(200, '[');
    content.Write("scenes/Boot.json", R"({"objects": )" + deep);
    library.Open(content.dir);
    ContentProblems problems;
    library.ValidateAll(problems);
    std::string all;
    for (const ContentProblem& p : problems.All()) all += p.ToString() + "\n";
    EXPECT_NE(all.find("duplicate key \"name\""), std::string::npos) << all;
    EXPECT_NE(all.find("nested deeper than 64 levels"), std::string::npos) << all;
}

TEST_F(Validator, AProblemIsOneLineWhateverTheFileHolds) {
    WriteSound();
    // In this raw string \n and \t are JSON escapes, so the parsed name, tag and key hold real
    // control characters. The report has to escape them again, or one problem would spread over
    // several lines. The two problems are the unknown key and the unknown tag.
    content.Write("scenes/Level1.json", R"({"objects": [{"name": "A\nB", "tag": "x\ty", "bad\nkey": 1}]})");
    library.Open(content.dir);
    ContentProblems problems;
    library.ValidateAll(problems);
    ASSERT_EQ(problems.Count(), 2u) << problems.Summary();
    for (const ContentProblem& p : problems.All()) EXPECT_EQ(p.ToString().find('\n'), std::string::npos);
    EXPECT_NE(problems.All()[0].ToString().find("A\\nB: bad\\nkey: unknown key"), std::string::npos)
        << problems.All()[0].ToString();
}

TEST_F(Validator, TemplatesThatMultiplyPastTheLimitAreRefused) {
    WriteSound();
    // Ten copies a level, five levels deep: 10^5 arrows from a few lines.
    std::string tens;
    // The percent sign stands for the level below and is filled in for each file. Wrapping the
    // comma in std::string is what lets + join it to the literal.
    for (int i = 0; i < 10; ++i) tens += std::string(i ? "," : "") + R"({"template": "T%"})";
    for (int level = 1; level <= 5; ++level) {
        std::string children = tens;
        // The loop ends because the digits put in contain no percent sign; for level 3 all ten
        // entries become T2.
        for (std::size_t at; (at = children.find('%')) != std::string::npos;)
            children.replace(at, 1, std::to_string(level - 1));
        content.Write("templates/T" + std::to_string(level) + ".json",
                      R"({"objects": [{"name": "L", "children": [)" + children + "]}]}");
    }
    content.Write("templates/T0.json", R"({"objects": [{"name": "Leaf"}]})");
    // One T5 expands to 100000 leaves and 11111 objects above them, 111111 in all, and the scene
    // asks for two. The files themselves stay tiny, so the limit has to apply to the expanded
    // count and not to the size of the input.
    content.Write("scenes/Level1.json", R"({"objects": [{"template": "T5"}, {"template": "T5"}]})");
    library.Open(content.dir);
    ContentProblems problems;
    EXPECT_FALSE(library.ValidateAll(problems));
    EXPECT_NE(problems.Summary().find("more than 100000 objects"), std::string::npos) << problems.Summary();
}

TEST_F(Validator, AMissingContentDirectoryIsOneProblemNamingIt) {
    // Here Open itself must fail and record the problem in the library's own list; ValidateAll is
    // not involved.
    EXPECT_FALSE(library.Open(content.dir / "absent"));
    ASSERT_EQ(library.problems().Count(), 1u);
    EXPECT_NE(library.problems().Summary().find("absent: content directory not found"), std::string::npos);
}

}  // namespace
