// --watch's reload, on a copy of the shipped content: moving the crate in the copy's Level1 moves
// it in the running scene; a malformed edit keeps the running scene and reports file, line and
// column as --validate does; nothing changed, nothing reloads.
#include "TempDir.h"
#include "app/ContentReloader.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/SceneObject.h"
#include "platform/content/SceneManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class Reload : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(SUNDOWN_SOURCE_DIR) / "content", dir / "content", fs::copy_options::recursive);
        engine.Module<Input>();
        ASSERT_TRUE(library.Open(dir / "content")) << library.problems().Summary();
        scenes = &engine.Module<SceneManager>();
        scenes->SetContent(&library);
        ASSERT_TRUE(scenes->LoadSceneNow("Level1"));
        reloader = std::make_unique<ContentReloader>(dir / "content", *scenes,
                                                     [this](const std::string& l) { printed.push_back(l); });
        engine.Frame(1.0f / 60);
    }
    void TearDown() override { reloader.reset(); }
    fs::path Level1() const { return dir / "content" / "scenes" / "Level1.json"; }
    // Rewrites the file and moves its time on, as an editor's save does.
    void Save(const std::string& text) {
        const auto before = fs::last_write_time(Level1());
        std::ofstream(Level1(), std::ios::binary | std::ios::trunc) << text;
        fs::last_write_time(Level1(), before + std::chrono::seconds(1));
    }
    Vec3 Crate() const {
        SceneObject* crate = engine.ActiveScene().Find("Crate");
        return crate ? crate->transform().position() : Vec3{-999, -999, -999};
    }
    double now = 0;
    bool PollLater() {
        now += ContentReloader::kPollInterval;
        return reloader->Poll(now);
    }

    TempDir temp{"sundown-watch"};  // removed last, after the engine and the reloader
    const fs::path dir = temp.path;
    ContentLibrary library;  // outlives the engine, as the reloader's libraries do
    std::unique_ptr<ContentReloader> reloader;
    Engine engine;
    SceneManager* scenes = nullptr;
    std::vector<std::string> printed;
};

TEST_F(Reload, MovingTheCrateInTheFileMovesItInTheRunningGame) {
    const Vec3 was = Crate();
    ASSERT_NE(was.x, -999);
    EXPECT_FALSE(PollLater()) << "nothing changed";
    std::ifstream in(Level1());
    nlohmann::json doc = nlohmann::json::parse(in);
    for (auto& o : doc["objects"])
        if (o.value("id", "") == "crate") o["transform"]["position"] = {was.x + 3, was.y};
    Save(doc.dump(2));
    EXPECT_FALSE(reloader->Poll(now + 0.1)) << "looked at no sooner than the poll interval";
    EXPECT_TRUE(PollLater());
    EXPECT_EQ(reloader->reloads(), 1);
    EXPECT_EQ(scenes->ActiveSceneName(), "Level1");
    EXPECT_NEAR(Crate().x, was.x + 3, 1e-4f);
    EXPECT_NEAR(Crate().y, was.y, 1e-4f);
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(PollLater()) << "one change, one reload";
}

TEST_F(Reload, AMalformedEditKeepsTheRunningSceneAndSaysWhere) {
    SceneObject* crate = engine.ActiveScene().Find("Crate");
    ASSERT_NE(crate, nullptr);
    Save("{\n  \"objects\": [\n    {\"name\": \"Crate\",, }\n  ]\n}\n");
    EXPECT_FALSE(PollLater());
    EXPECT_EQ(reloader->reloads(), 0);
    EXPECT_EQ(engine.ActiveScene().Find("Crate"), crate) << "the same scene runs on";
    ASSERT_GE(printed.size(), 2u);
    EXPECT_NE(printed[0].find("scenes/Level1.json:3:"), std::string::npos) << printed[0];
    EXPECT_NE(printed[0].find("malformed JSON"), std::string::npos) << printed[0];
    EXPECT_EQ(printed.back(), "1 problem(s); the running scene is kept");
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.ActiveScene().Find("Crate"), crate);
}

}  // namespace
