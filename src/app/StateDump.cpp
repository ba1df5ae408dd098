/*
 * Gathers a run's scenes, assets, preferences, log and clock into one ordered JSON tree, and
 * stores such a tree on disk. Build walks the scenes twice: first to collect the addresses of what
 * is alive, then to turn each object into an entry through ObjectEntry. Components and assets list
 * their own fields through Describe callbacks that FieldDumper runs with a shared context. Write
 * knows nothing of the engine and reports failure through its return value and the error text.
 */
#include "app/StateDump.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Time.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/FieldDumper.h"

#include <fstream>

using json = nlohmann::ordered_json;

namespace {

json ObjectEntry(const SceneObject& o, const FieldDumper::Context& context, const BuildSettings* settings) {
    const Transform& t = o.transform();
    // Stays the raw layer value unless the settings hold a non-empty name for it, so a reader of
    // the dump must accept both forms.
    json layer = o.layer();
    if (settings && !settings->LayerName(o.layer()).empty()) layer = settings->LayerName(o.layer());
    json components = json::array();
    for (const auto& c : o.components()) {
        // The callback gets the live component, not a copy, so a Describe that changes state would
        // alter the run being dumped.
        Component* comp = c.get();
        components.push_back(
            json{{"type", std::string(comp->TypeName())},
                 {"enabled", comp->enabled()},
                 {"fields", FieldDumper::Dump([comp](Fields& f) { comp->Describe(f); }, context)}});
    }
    return json{{"scene", o.scene().name()},
                {"path", o.Path()},
                {"name", o.name},
                {"tag", o.tag()},
                {"layer", std::move(layer)},
                {"active", o.activeInHierarchy()},
                {"position", FieldDumper::Vector(t.position())},
                {"rotation", FieldDumper::Number(t.rotation())},
                {"scale", FieldDumper::Vector(t.localScale())},
                {"components", std::move(components)}};
}

}  // namespace

json StateDump::Build(const Engine& engine, const ContentLibrary* library, const Preferences* prefs) {
    const BuildSettings* settings = library ? &library->settings() : nullptr;
    FieldDumper::Live live;
    // Must finish before the first Dump call: an object in an early scene may refer to one in a
    // later scene. The context holds only a pointer to this set, so it has to outlive every dump
    // below.
    for (const auto& scene : engine.scenes())
        for (const auto& o : scene->objects()) {
            live.objects.insert(o.get());
            live.transforms.insert(&o->transform());
            for (const auto& c : o->components()) live.components.insert(c.get());
        }
    FieldDumper::Context context{settings, &live};

    json objects = json::array();
    for (const auto& scene : engine.scenes()) {
        std::vector<SceneObject*> roots;
        scene->RootObjects(roots);
        // Depth first, children in order, without recursion.
        std::vector<const SceneObject*> stack(roots.rbegin(), roots.rend());
        // Pushing in reverse makes the first child pop next. With roots A, B and A's children C,
        // D, the stack goes [B, A], then [B, D, C], giving A, C, D, B.
        while (!stack.empty()) {
            const SceneObject* o = stack.back();
            stack.pop_back();
            objects.push_back(ObjectEntry(*o, context, settings));
            const auto& children = o->transform().children();
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back(&(*it)->gameObject());
        }
    }

    // Starts as an object so that without a library the key still holds {} and not null.
    json assets = json::object();
    if (library)
        for (const auto& [name, asset] : library->assets()) {
            DataAsset* a = asset.get();
            assets[name] = json{{"type", std::string(a->TypeName())},
                                {"fields", FieldDumper::Dump([a](Fields& f) { a->Describe(f); }, context)}};
        }

    json preferences = json::object();
    if (prefs)
        for (const auto& [key, value] : prefs->All()) {
            // A new alternative in the preference variant needs its own branch here, because
            // std::get throws on anything but a string.
            if (const int* i = std::get_if<int>(&value)) preferences[key] = *i;
            else if (const float* f = std::get_if<float>(&value)) preferences[key] = FieldDumper::Number(*f);
            else preferences[key] = std::get<std::string>(value);
        }

    json lines = json::array();
    for (const LogLine& line : Log::History())
        lines.push_back(json{{"level", std::string(Log::LevelName(line.level))}, {"message", line.message}});

    const Scene& active = engine.ActiveScene();
    // Compared by address: when the persistent scene is the active one, the dump reports an empty
    // name and build index -1.
    const bool none = &active == &engine.PersistentScene();
    return json{
        {"scene",
         {{"name", none ? std::string() : active.name()}, {"buildIndex", none ? -1 : active.buildIndex()}}},
        {"frame", Time::frameCount()},
        {"time", FieldDumper::Number(Time::time())},
        {"unscaledTime", FieldDumper::Number(Time::unscaledTime())},
        {"timeScale", FieldDumper::Number(Time::timeScale())},
        {"objects", std::move(objects)},
        {"assets", std::move(assets)},
        {"prefs", std::move(preferences)},
        {"log",
         {{"errors", Log::ErrorCount()}, {"warnings", Log::WarningCount()}, {"lines", std::move(lines)}}}};
}

bool StateDump::Write(const json& dump, const std::filesystem::path& file, std::string& error) {
    std::filesystem::path temp = file;
    // Appended to the whole name, run.json becoming run.json.tmp, so both files share a directory
    // and the rename need not cross file systems.
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + temp.string();
            return false;
        }
        // The replace handler swaps invalid UTF-8 for a substitute character, where the default
        // would throw.
        out << dump.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
        // Closed by hand because buffered data may fail only at the flush, and the destructor
        // would hide that from the check below.
        out.close();
        if (!out) {
            error = "cannot write " + temp.string();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The message is built first, since remove overwrites ec.
        error = "cannot write " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}
