/*
 * Checks when a requested scene change takes effect and what lives through it. SetUp opens the
 * content and makes Boot the active scene, and each test then requests a load and advances the
 * engine with Step(), because a request does nothing visible until a frame ends. Asynchronous
 * loads are followed through the returned operation, whose progress stops at 0.9 until activation
 * is allowed.
 */
#include "platform/content/ContentFixture.h"
#include "platform/content/ContentProbes.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

class SceneLoading : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        content.WriteBuild();
        content.Write("scenes/Boot.json", R"({"objects": [
            {"name": "Splash", "components": [{"type": "ProbeJournal"}]},
            {"name": "Keeper", "children": [{"name": "Child"}]}]})");
        content.Write("scenes/Level1.json", R"({"objects": [{"name": "One"}]})");
        // Big enough that checking it takes several frames.
        std::string many;
        // Doubled braces are fmt's escape for literal ones, and the comma goes before every object
        // but the first, so the list stays valid JSON from N0 to N199.
        for (int i = 0; i < 200; ++i)
            many += fmt::format(R"({}{{"name": "N{}", "components": [{{"type": "ProbeTarget"}}]}})",
                                i ? "," : "", i);
        content.Write("scenes/Level2.json", R"({"objects": [)" + many + "]}");
        Open();
        ASSERT_TRUE(scenes().LoadSceneNow("Boot")) << Logged();
    }
    void Step() { engine.Frame(1 / 60.0f); }
};

TEST_F(SceneLoading, ALoadRequestTakesEffectAtTheEndOfTheFrame) {
    ASSERT_TRUE(scenes().LoadScene("Level1"));
    EXPECT_NE(Find("Splash"), nullptr);  // not yet
    Step();
    EXPECT_EQ(Find("Splash"), nullptr);
    EXPECT_NE(Find("One"), nullptr);
    EXPECT_EQ(scenes().ActiveSceneBuildIndex(), 1);

    // An index past the three scenes or a name without a file is refused by the request itself; no
    // Step() is needed to learn of it.
    EXPECT_FALSE(scenes().LoadScene(7));
    EXPECT_FALSE(scenes().LoadScene("Missing"));
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(SceneLoading, ASceneWithPhysicsLoadsAtTheEndOfAFrame) {
    // The first collider of a run brings the physics module in while the frame's modules run.
    content.Write("scenes/Physical.json", R"({"objects": [
        {"name": "Ground", "layer": "Ground", "components": [{"type": "BoxCollider2D", "fields": {"size": [4, 1]}}]},
        {"name": "Crate", "transform": {"position": [0, 3]},
         "components": [{"type": "Rigidbody2D"}, {"type": "BoxCollider2D"}]}]})");
    ASSERT_TRUE(scenes().LoadScene("Physical"));
    Step();
    ASSERT_NE(Find("Crate"), nullptr) << Logged();
    // Thirty steps of 1/60 s are half a second of simulation, enough for the crate to drop below
    // its starting height of 3.
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_LT(Find("Crate")->transform().position().y, 3.0f);  // it falls
}

TEST_F(SceneLoading, AsyncLoadHoldsActivationWhileTheOldSceneRuns) {
    auto* splash = Find("Splash")->GetComponent<ProbeJournal>();
    auto op = scenes().LoadSceneAsync(2);
    ASSERT_NE(op, nullptr);
    op->allowSceneActivation = false;
    EXPECT_LT(op->progress(), 0.9f);
    std::vector<float> progress;
    // The limit of 20 frames turns a load that never gets ready into a failed expectation instead
    // of an endless loop.
    for (int i = 0; i < 20 && op->progress() < 0.9f; ++i) {
        Step();
        progress.push_back(op->progress());
    }
    ASSERT_GE(progress.size(), 3u) << "a 200-object scene should take a few frames";
    // Writing the bound as i + 1 avoids an unsigned wrap on an empty list and leaves out the last
    // entry, which is the one that reaches 0.9.
    for (std::size_t i = 0; i + 1 < progress.size(); ++i) {
        EXPECT_LT(progress[i], 0.9f);
        EXPECT_LT(progress[i], progress[i + 1]);
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);

    // Ready but held: the old scene keeps running, frame after frame.
    const int updates = splash->updates;
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(splash->updates, updates + 5);
    EXPECT_EQ(scenes().ActiveSceneName(), "Boot");

    // Setting the flag activates nothing by itself: Splash is still there on the next line, and
    // the change comes with the following Step().
    op->allowSceneActivation = true;
    EXPECT_NE(Find("Splash"), nullptr);
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(scenes().ActiveSceneBuildIndex(), 2);
    EXPECT_EQ(Find("Splash"), nullptr);
    EXPECT_NE(Find("N199"), nullptr);
}

TEST_F(SceneLoading, AsyncLoadOfABrokenSceneFailsAndLeavesTheSceneAlone) {
    content.Write("scenes/Level1.json", R"({"objects": [{"name": "X", "layer": "Nope"}]})");
    auto op = scenes().LoadSceneAsync("Level1");
    ASSERT_NE(op, nullptr);
    for (int i = 0; i < 5 && !op->isDone(); ++i) Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    // A failed load counts as done, yet its progress never reaches the ready mark, so callers have
    // to look at failed() as well.
    EXPECT_LT(op->progress(), 0.9f);
    EXPECT_EQ(scenes().ActiveSceneName(), "Boot");
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(scenes().LoadSceneAsync(-1), nullptr);
}

TEST_F(SceneLoading, AnObjectKeptAcrossLoadsSurvivesTwoLoadsAndNothingElseDoes) {
    SceneObject* keeper = Find("Keeper");
    // Keeping the root brings its child along. Two loads follow because an object merely moved
    // into the next scene would survive the first and be lost with the second.
    engine.KeepAcrossLoads(*keeper);
    ASSERT_TRUE(scenes().LoadScene(1));
    Step();
    ASSERT_TRUE(scenes().LoadScene(2));
    Step();
    EXPECT_EQ(&keeper->scene(), &engine.PersistentScene());
    EXPECT_EQ(keeper->transform().childCount(), 1u);
    std::size_t objects = 0;
    for (const auto& s : engine.scenes()) {
        for (const auto& o : s->objects()) {
            ++objects;
            EXPECT_NE(o->name, "Splash");
            EXPECT_NE(o->name, "One");
        }
    }
    EXPECT_EQ(objects, 2u + 200u);  // Keeper and its child, and Level2
    EXPECT_EQ(scenes().ActiveSceneName(), "Level2");
}

}  // namespace
