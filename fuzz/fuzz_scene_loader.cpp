// Feeds arbitrary bytes to the scene loader as a scene file: JSON reading, structure, template
// expansion, field checks against every kind of field, building the scene, one frame, the state
// dump's field writer and unloading. Content problems are expected; crashes, leaks and undefined
// behaviour are not.
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/FieldDumper.h"
#include "platform/content/JsonSource.h"
#include "platform/content/ObjectTreeParser.h"
#include "platform/content/SceneManager.h"
#include "platform/content/TreeBuilder.h"
#include "platform/content/TreeCheck.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// The game's own content (so the real Level1 among the seeds finds its templates and assets) with
// the probe types' templates and assets of fuzz/content beside it, put together in a temporary
// directory for the run.
fs::path MergedContent() {
    static const fs::path dir =
        fs::temp_directory_path() / ("sundown-fuzz-content-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    fs::copy(SUNDOWN_SOURCE_DIR "/content", dir, options, ec);
    if (!ec) fs::copy(SUNDOWN_FUZZ_DIR "/content/templates", dir / "templates", options, ec);
    if (!ec) fs::copy(SUNDOWN_FUZZ_DIR "/content/assets", dir / "assets", options, ec);
    if (ec) {
        std::fprintf(stderr, "cannot put the fuzz content together in %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        std::abort();
    }
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    });
    return dir;
}

struct World {
    ContentLibrary library;  // outlives the engine
    Engine engine;
    World() {
        Log::SetStderr(false);
        if (!library.Open(MergedContent())) {
            std::fprintf(stderr, "fuzz content is broken: %s\n", library.problems().Summary().c_str());
            std::abort();
        }
        engine.Module<SceneManager>().SetContent(&library);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World* world = new World();  // one engine for the whole run, like the game's process
    ContentLibrary& library = world->library;
    Engine& engine = world->engine;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string file = "fuzz.json";
    nlohmann::json doc;
    ContentProblems problems;
    if (!JsonSource::Parse(text, file, doc, problems)) return 0;
    ObjectTree tree;
    bool ok = library.ParseSceneTree(doc, file, tree, problems);
    ok = TreeCheck::Run(tree, library, engine, problems) && ok;
    // Problems are reported one a line, whatever the file holds.
    for (const ContentProblem& p : problems.All())
        if (p.ToString().find('\n') != std::string::npos) std::abort();
    if (!ok) return 0;

    Scene& scene = engine.CreateScene("Fuzz", -1);
    engine.SetActiveScene(scene);
    ContentProblems unexpected;
    TreeBuilder::Build(tree, scene, library, nullptr, nullptr, unexpected);
    if (!unexpected.Empty()) {
        // A tree that passed its check must build cleanly.
        std::fprintf(stderr, "checked tree failed to build: %s\n", unexpected.Summary().c_str());
        std::abort();
    }
    engine.Frame(1 / 60.0f);
    FieldDumper::Context context{&library.settings(), nullptr};
    for (const auto& o : scene.objects())
        for (const auto& c : o->components()) {
            Component* comp = c.get();
            (void)FieldDumper::Dump([comp](Fields& f) { comp->Describe(f); }, context).dump();
        }
    engine.UnloadScene(scene);
    return 0;
}
