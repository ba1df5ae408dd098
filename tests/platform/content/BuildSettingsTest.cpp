/*
 * Checks how build.json text becomes scene order, layers, tags and the collision matrix, and which
 * problem a faulty text is reported as. Both tests go through the Parse helper, which fills a
 * ContentProblems owned by the caller. The first reads one good text and queries the result; the
 * second runs a table of texts with one mistake each.
 */
#include "platform/content/BuildSettings.h"

#include <gtest/gtest.h>

namespace {

// The settings come back even if problems were found, so callers look at problems to tell. The
// text must be well-formed JSON, or nlohmann's parse throws before the settings see it.
BuildSettings Parse(const char* text, ContentProblems& problems) {
    BuildSettings s;
    s.Parse(nlohmann::json::parse(text), "build.json", problems);
    return s;
}

TEST(BuildSettings, ReadsBuildOrderLayersTagsAndTheCollisionMatrix) {
    ContentProblems problems;
    BuildSettings s = Parse(R"({"scenes": ["Boot", "Level1", "Level2"],
        "layers": {"8": "Ground", "9": "Player", "2": "Ignore Raycast"},
        "tags": ["Player", "finishline", "Untagged"],
        "ignoreCollisions": [["Player", "Ground"], ["Player", "Player"]]})",
                            problems);
    EXPECT_TRUE(problems.Empty()) << problems.Summary();
    EXPECT_EQ(s.SceneCount(), 3);
    EXPECT_EQ(s.SceneIndex("Level1"), 1);
    EXPECT_EQ(s.SceneIndex("Level3"), -1);
    EXPECT_EQ(s.LayerIndex("Ground"), 8);
    EXPECT_EQ(s.LayerIndex("Ignore Raycast"), 2);
    // UI is built in: the text above does not list it.
    EXPECT_EQ(s.LayerIndex("UI"), 5);
    // A layer without a name gives an empty string.
    EXPECT_EQ(s.LayerName(3), "");
    EXPECT_TRUE(s.HasTag("finishline"));
    EXPECT_TRUE(s.HasTag("Untagged"));
    EXPECT_FALSE(s.HasTag("deathzone"));
    EXPECT_FALSE(s.Collides(8, 9));
    EXPECT_FALSE(s.Collides(9, 8));  // symmetric
    EXPECT_FALSE(s.Collides(9, 9));
    EXPECT_TRUE(s.Collides(8, 8));
    EXPECT_TRUE(s.Collides(0, 9));
    // A row has one bit for each of the 32 layers, set where the two collide. Player (9) ignores
    // Ground (8) and itself, which leaves 0xFFFFFCFF.
    EXPECT_EQ(s.CollisionRow(9), ~((1u << 8) | (1u << 9)));
}

TEST(BuildSettings, ReportsEachMistake) {
    struct Case {
        const char* text;
        const char* field;
        const char* message;
    };
    // List positions in the field paths count from 0, so scenes[1] is the second scene.
    const Case cases[] = {
        {R"({"scenes": []})", "scenes", "expected a list of scene names"},
        {R"({"scenes": ["Boot", "../etc"]})", "scenes[1]", "expected a scene name"},
        {R"({"scenes": ["Boot", "Boot"]})", "scenes[1]", "listed twice"},
        {R"({"scenes": ["Boot"], "layers": {"32": "Far"}})", "layers.32", "layer numbers go from 0 to 31"},
        {R"({"scenes": ["Boot"], "layers": {"0": "Floor"}})", "layers.0", "built in as \"Default\""},
        {R"({"scenes": ["Boot"], "layers": {"8": "UI"}})", "layers.8", "already layer 5"},
        {R"({"scenes": ["Boot"], "tags": ["a", "a"]})", "tags[1]", "listed twice"},
        {R"({"scenes": ["Boot"], "ignoreCollisions": [["Default"]]})", "ignoreCollisions[0]",
         "pair of layer names"},
        {R"({"scenes": ["Boot"], "gravity": 1})", "gravity", "unknown key"},
    };
    for (const Case& c : cases) {
        ContentProblems problems;
        Parse(c.text, problems);
        // Exactly one problem: a mistake must not set off others. The assertion also guards
        // All()[0] below, and a failure here ends the test, leaving the later cases unrun.
        ASSERT_EQ(problems.Count(), 1u) << c.text << "\n" << problems.Summary();
        EXPECT_EQ(problems.All()[0].field, c.field) << c.text;
        EXPECT_NE(problems.All()[0].message.find(c.message), std::string::npos) << problems.All()[0].message;
    }
}

}  // namespace
