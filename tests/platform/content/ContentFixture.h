#pragma once
// A content directory in a fresh temporary folder, written file by file by the test, with an
// engine and a library to load it.
#include "TempDir.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempContent {
public:
    TempContent() : temp("sundown-content"), dir(temp.path) {}

    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path p = dir / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // build.json with the probe layers and tags, and the given scenes.
    void WriteBuild(const std::string& scenes = R"("Boot", "Level1", "Level2")") const {
        Write("build.json", R"({"scenes": [)" + scenes + R"(],
            "layers": {"8": "Ground", "9": "Player"},
            "tags": ["Player", "finishline"],
            "ignoreCollisions": [["Player", "Player"]]})");
    }
    std::string Label(const std::string& relative) const { return (dir / relative).string(); }

    TempDir temp;
    std::filesystem::path dir;
};

// An engine with its scene manager on a temporary content directory.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetStderr(false); }
    void TearDown() override { Log::SetStderr(true); }

    // Opens the library (expecting no problems) and hands it to the scene manager.
    void Open() {
        ASSERT_TRUE(library.Open(content.dir)) << library.problems().Summary();
        scenes().SetContent(&library);
    }
    SceneManager& scenes() { return engine.Module<SceneManager>(); }
    SceneObject* Find(std::string_view path) const { return engine.ActiveScene().Find(path); }
    // Every line logged so far, for failure messages.
    std::string Logged() const {
        std::string all;
        for (const LogLine& l : log.Lines()) all += l.message + "\n";
        return all;
    }

    TempContent content;
    ContentLibrary library;  // outlives the engine
    Engine engine;
    LogCapture log;
};
