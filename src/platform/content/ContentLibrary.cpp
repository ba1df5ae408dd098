/*
 * Loads a content folder into settings, assets and templates, and reads or checks scenes against
 * them. Open does the loading in a fixed order: settings, asset objects without their fields,
 * templates, asset fields, and last each asset's Loaded call, so that references find their
 * targets. Its problems gather in problems_, while the scene methods write to a list given by the
 * caller. Scenes are read from disk on request and not kept. They see the templates that Open has
 * loaded, so Open must come first.
 */
#include "platform/content/ContentLibrary.h"

#include "platform/Engine.h"
#include "platform/TypeRegistry.h"
#include "platform/content/FieldReader.h"
#include "platform/content/JsonSource.h"
#include "platform/content/ObjectTreeParser.h"
#include "platform/content/TreeCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Checks need an engine to make their stand-in objects in; outside a running one they get their own.
class CheckEngine {
public:
    CheckEngine() {
        // An engine is made only when none is current, so a nested CheckEngine shares the outer
        // one. get() asks for the current engine, not own_, and so depends on a new Engine having
        // made itself current.
        if (!Engine::Current()) own_ = std::make_unique<Engine>();
    }
    Engine& get() const { return *Engine::Current(); }

private:
    std::unique_ptr<Engine> own_;
};

// Data assets reference assets and templates only.
class AssetResolver : public ReferenceResolver {
public:
    explicit AssetResolver(const ContentLibrary& library) : library_(library) {}
    // Refuses whatever object is asked for and gives the reason in `why`, since an asset belongs
    // to no scene.
    SceneObject* Object(std::string_view, std::string_view, std::string& why) override {
        why = "a data asset cannot reference scene objects";
        return nullptr;
    }
    // An unknown name gives null here and in Template.
    DataAsset* Asset(std::string_view name) override { return library_.FindAsset(name); }
    const ObjectTemplate* Template(std::string_view name) override { return library_.FindTemplate(name); }

private:
    const ContentLibrary& library_;
};

// The names of the *.json files in a folder, sorted, so content is always read in the same order.
std::vector<std::string> JsonFiles(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder counts as an empty one, so content without animations, say, is no problem.
    if (!fs::is_directory(dir, ec)) return names;
    // The names are file stems, without ".json". An error part way ends the walk and keeps the
    // names found so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

ContentLibrary::ContentLibrary() = default;
ContentLibrary::~ContentLibrary() = default;

std::string ContentLibrary::FileLabel(const std::string& relative) const {
    return (dir_ / relative).string();
}

// Can be called again to reload: the clearing below destroys the old assets and templates, so
// pointers from FindAsset, FindTemplate or LookupTemplate don't survive it.
bool ContentLibrary::Open(const fs::path& dir) {
    dir_ = dir;
    problems_.Clear();
    // Parse adds to the layers, tags and ignored pairs it finds, so a reload has to start from new
    // settings.
    settings_ = BuildSettings();
    assets_.clear();
    assetFiles_.clear();
    templates_.clear();
    brokenTemplates_.clear();

    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        problems_.Add(dir.string(), {}, {}, "content directory not found");
        return false;
    }
    const std::string buildFile = FileLabel("build.json");
    json doc;
    if (JsonSource::Load(dir / "build.json", buildFile, doc, problems_))
        settings_.Parse(doc, buildFile, problems_);
    // Runs even after a problem in build.json, on the scenes that could be read.
    for (const std::string& scene : settings_.scenes())
        if (!HasSceneFile(scene))
            problems_.Add(buildFile, {}, "scenes",
                          fmt::format("no file scenes/{}.json for scene \"{}\"", scene, scene));

    // Lives until Open returns, so the one in LoadTemplates reuses its engine.
    CheckEngine engine;
    std::map<std::string, json> assetFields;
    // Made first, so templates can reference them; animation clips and machines are assets too.
    LoadAssets("assets", assetFields);
    LoadAssets("animation", assetFields);
    LoadTemplates();  // ...and assets can reference templates once their fields are read
    AssetResolver resolver(*this);
    // Holds just the assets whose file has "fields"; the others keep the values they were created
    // with. LoadAssets records an asset's object, file and fields together, so the at() lookups
    // below find their entries.
    for (auto& [name, fields] : assetFields) {
        DataAsset* a = assets_.at(name).get();
        FieldReader::Context context{
            settings_, resolver, FileLabel(assetFiles_.at(name)), {}, std::string(a->TypeName()), {}};
        FieldReader::Read(
            fields, [a](Fields& f) { a->Describe(f); }, context, problems_);
    }
    // Every asset has its fields now, so one may look into those it references.
    for (auto& [name, asset] : assets_) {
        const std::string file = FileLabel(assetFiles_.at(name));
        const std::string type(asset->TypeName());
        // The callback runs inside Loaded and turns a complaint about field "x" into a problem at
        // "Type.x" in the asset's own file.
        asset->Loaded([&](std::string_view field, std::string_view message) {
            problems_.Add(file, {}, type + "." + std::string(field), std::string(message));
        });
    }
    return problems_.Empty();
}

// Creates the asset objects and sets their field values aside in `fields`, unread, because they
// may refer to assets or templates that don't exist yet.
void ContentLibrary::LoadAssets(const std::string& folder, std::map<std::string, json>& fields) {
    for (const std::string& name : JsonFiles(dir_ / folder)) {
        const std::string relative = folder + "/" + name + ".json";
        const std::string file = FileLabel(relative);
        if (!BuildSettings::IsSafeName(name)) {
            problems_.Add(file, {}, {}, "asset file names use letters, digits, space, '_' and '-'");
            continue;
        }
        // Both asset folders share one set of names, as references give only the name. The first
        // file loaded keeps it; a file that was rejected doesn't occupy its name.
        if (auto seen = assetFiles_.find(name); seen != assetFiles_.end()) {
            problems_.Add(file, {}, {},
                          fmt::format("another asset is named \"{}\" ({})", name, seen->second));
            continue;
        }
        json doc;
        if (!JsonSource::Load(dir_ / folder / (name + ".json"), file, doc, problems_)) continue;
        if (!doc.is_object()) {
            problems_.Add(file, {}, {}, "expected {\"type\": \"AssetType\", \"fields\": {...}}");
            continue;
        }
        // Collects unknown keys and a malformed "fields" before giving up, so that one pass
        // reports them all.
        bool ok = true;
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "type" && it.key() != "fields") {
                problems_.Add(file, {}, it.key(),
                              "unknown key (an asset file holds \"type\" and \"fields\")");
                ok = false;
            }
        auto type = doc.find("type");
        const TypeRegistry::AssetType* info =
            type != doc.end() && type->is_string()
                ? TypeRegistry::Instance().FindAsset(type->get<std::string>())
                : nullptr;
        // Covers a missing type, one that isn't a string and one that isn't registered.
        if (!info) {
            problems_.Add(file, {}, "type",
                          type == doc.end()
                              ? "an asset needs its \"type\""
                              : fmt::format("unknown data asset type {}", JsonSource::Describe(*type)));
            continue;
        }
        if (auto f = doc.find("fields"); f != doc.end() && !f->is_object()) {
            problems_.Add(file, {}, "fields", "expected an object of field values");
            ok = false;
        }
        if (!ok) continue;
        auto asset = info->create();
        asset->name = name;
        assetFiles_.emplace(name, relative);
        // Moves the values out of the document, which is dropped at the end of this turn.
        if (auto f = doc.find("fields"); f != doc.end()) fields.emplace(name, std::move(*f));
        assets_.emplace(name, std::move(asset));
    }
}

// Lists all template names before loading the first, because a template may contain one that sorts
// after it and LoadTemplate accepts only listed names.
void ContentLibrary::LoadTemplates() {
    templateFiles_.clear();
    for (const std::string& name : JsonFiles(dir_ / "templates")) {
        if (BuildSettings::IsSafeName(name)) templateFiles_.insert(name);
        else
            problems_.Add(FileLabel("templates/" + name + ".json"), {}, {},
                          "template file names use letters, digits, space, '_' and '-'");
    }
    for (const std::string& name : templateFiles_) {
        // The reason serves a template that contains this one; here it is dropped.
        std::string why;
        LoadTemplate(name, why);
    }
    // Fields last: a template's fields may reference any template.
    CheckEngine engine;
    // A template that fails this check stays in templates_ and is also marked broken.
    // LookupTemplate therefore refuses it, while FindTemplate still returns it.
    for (auto& [name, tpl] : templates_)
        if (!TreeCheck::Run(tpl->tree(), *this, engine.get(), problems_)) brokenTemplates_.insert(name);
}

// Loads a template once, along with those it contains: the parser calls back here for each nested
// name. Returns null with the reason in `why` if the template is unknown, broken or inside itself.
// The tree belongs to templates_.
const ObjectTree* ContentLibrary::LoadTemplate(const std::string& name, std::string& why) {
    if (auto it = templates_.find(name); it != templates_.end()) return &it->second->tree();
    if (brokenTemplates_.contains(name)) {
        why = fmt::format("the template \"{}\" has problems", name);
        return nullptr;
    }
    // reading_ is the chain of templates now being parsed, outermost first. If c contains a, a
    // contains b and b contains a again, the chain is c, a, b and the message shows "a -> b -> a",
    // leaving out c, which is not part of the loop.
    if (std::find(reading_.begin(), reading_.end(), name) != reading_.end()) {
        std::string loop;
        for (auto it = std::find(reading_.begin(), reading_.end(), name); it != reading_.end(); ++it)
            loop += *it + " -> ";
        why = fmt::format("the template \"{}\" contains itself ({}{})", name, loop, name);
        return nullptr;
    }
    if (!templateFiles_.contains(name)) {
        why = fmt::format("unknown template \"{}\" (no templates/{}.json)", name, name);
        return nullptr;
    }
    const std::string file = FileLabel("templates/" + name + ".json");
    json doc;
    ObjectTree tree;
    // Must be on the chain before parsing starts, or a loop would recurse without end. There is no
    // return before the matching pop_back, so failures leave the chain balanced too.
    reading_.push_back(name);
    bool ok = JsonSource::Load(dir_ / "templates" / (name + ".json"), file, doc, problems_);
    if (ok) {
        ObjectTreeParser parser(settings_, [this](std::string_view n, std::string& w) {
            return LoadTemplate(std::string(n), w);
        });
        ok = parser.Parse(doc, file, tree, problems_);
        if (ok && tree.RootCount() != 1) {
            problems_.Add(file, {}, "objects",
                          fmt::format("a template holds exactly one root object, not {}", tree.RootCount()));
            ok = false;
        }
    }
    reading_.pop_back();
    if (!ok) {
        // Remembered so that later uses fail at once, without reading the file and reporting its
        // problems again.
        brokenTemplates_.insert(name);
        why = fmt::format("the template \"{}\" has problems", name);
        return nullptr;
    }
    // The slot is taken only after parsing, when the nested templates are already stored. The
    // template lives on the heap, so the returned tree keeps its address while others are added.
    auto& slot = templates_[name];
    slot = std::make_unique<ObjectTemplate>(name, std::move(tree));
    return &slot->tree();
}

// The counterpart of LoadTemplate for scenes: it changes nothing and reads no file, so it knows
// only what Open has loaded.
const ObjectTree* ContentLibrary::LookupTemplate(std::string_view name, std::string& why) const {
    // Being present is not enough, since a template whose fields failed the check is in both
    // collections.
    if (auto it = templates_.find(name); it != templates_.end()) {
        if (brokenTemplates_.contains(name)) {
            why = fmt::format("the template \"{}\" has problems", name);
            return nullptr;
        }
        return &it->second->tree();
    }
    why = brokenTemplates_.contains(name)
              ? fmt::format("the template \"{}\" has problems", name)
              : fmt::format("unknown template \"{}\" (no templates/{}.json)", name, name);
    return nullptr;
}

DataAsset* ContentLibrary::FindAsset(std::string_view name) const {
    auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : it->second.get();
}

const ObjectTemplate* ContentLibrary::FindTemplate(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

bool ContentLibrary::HasSceneFile(std::string_view name) const {
    std::error_code ec;
    // The name is tested first, so an unfit one is never made into a path. A file system error
    // counts as no file.
    return BuildSettings::IsSafeName(name) &&
           fs::is_regular_file(dir_ / "scenes" / (std::string(name) + ".json"), ec);
}

bool ContentLibrary::ParseSceneTree(const json& doc, const std::string& file, ObjectTree& out,
                                    ContentProblems& problems) const {
    // Nested templates are resolved through LookupTemplate, which lets this stay const. What is
    // wrong goes to the caller's list, not to problems_.
    ObjectTreeParser parser(settings_,
                            [this](std::string_view n, std::string& why) { return LookupTemplate(n, why); });
    return parser.Parse(doc, file, out, problems);
}

// Reads the structure only; field values are checked by CheckScene.
bool ContentLibrary::ReadSceneTree(std::string_view name, ObjectTree& out, ContentProblems& problems) const {
    const std::string file = FileLabel("scenes/" + std::string(name) + ".json");
    if (!BuildSettings::IsSafeName(name)) {
        problems.Add(file, {}, {}, "scene names use letters, digits, space, '_' and '-'");
        return false;
    }
    json doc;
    if (!JsonSource::Load(dir_ / "scenes" / (std::string(name) + ".json"), file, doc, problems)) return false;
    return ParseSceneTree(doc, file, out, problems);
}

bool ContentLibrary::CheckScene(std::string_view name, ObjectTree& out, ContentProblems& problems) {
    // Fields are checked even when the structure has problems, so one pass reports everything.
    const bool structure = ReadSceneTree(name, out, problems);
    CheckEngine engine;
    // The check stands first in the condition, so it runs even when `structure` is false.
    return TreeCheck::Run(out, *this, engine.get(), problems) && structure;
}

// Returns true only if Open found no problem and each listed scene passes, and `problems` receives
// the findings of both.
bool ContentLibrary::ValidateAll(ContentProblems& problems) {
    problems.Append(problems_);
    bool ok = problems_.Empty();
    for (const std::string& scene : settings_.scenes()) {
        if (!HasSceneFile(scene)) continue;  // Open reported it
        ObjectTree tree;
        // CheckScene stands before `ok`, so a scene is still checked after an earlier one failed.
        ok = CheckScene(scene, tree, problems) && ok;
    }
    return ok;
}

// Gives a digest of the files a scene may depend on. It takes in all assets and templates, used by
// the scene or not, so changing one of them changes the version of each scene. The file order is
// fixed, with sorted names within a folder, so the same content gives the same digest.
std::string ContentLibrary::ContentVersion(std::string_view scene) const {
    std::vector<fs::path> files{dir_ / "build.json", dir_ / "scenes" / (std::string(scene) + ".json")};
    for (const char* folder : {"assets", "animation", "templates"})
        for (const std::string& name : JsonFiles(dir_ / folder))
            files.push_back(dir_ / folder / (name + ".json"));
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h](std::string_view bytes) {
        // Taking the bytes as unsigned char keeps values from 0x80 up from being sign-extended
        // over the whole of h. Multiplying after each XOR makes the order of the bytes count.
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 0x100000001b3ull;
        }
    };
    for (const fs::path& file : files) {
        // The name too, so that moving a file between folders changes the digest.
        mix(fs::relative(file, dir_).generic_string());
        // Marks where the name ends; without it, name "ab" with content "c" would mix the same
        // bytes as "a" with "bc". The length is given because a string_view built from "\0" alone
        // would be empty.
        mix(std::string_view("\0", 1));
        // Opened as binary so that line endings count as they are stored. A file that can't be
        // opened adds its name and no content.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        mix(bytes.str());
    }
    // Padded with zeros to 16 hex digits, so the length never varies: 0x1a would give
    // 000000000000001a.
    return fmt::format("{:016x}", h);
}
