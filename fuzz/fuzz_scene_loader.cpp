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

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

struct World {
    ContentLibrary library;  // outlives the engine
    Engine engine;
    World() {
        Log::SetStderr(false);
        // A small library with a template and assets of the probe types (fuzz/content).
        if (!library.Open(SUNDOWN_FUZZ_DIR "/content")) {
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
