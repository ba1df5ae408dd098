/*
 * Turns a parsed content document into a flat ObjectTree, expanding template instances in place
 * and reporting problems while it goes on with whatever can still be checked. The work runs in
 * passes over one list of entries: nested objects are flattened, ids registered, parent ids turned
 * into entry indices, loops cut, and the tree written depth first. The order matters, because a
 * parent may stand later in the file than its child, and writing the tree needs links without
 * loops. Entries point into the JSON document, so it must stay alive and unchanged until the last
 * pass ends.
 */
#include "platform/content/ObjectTreeParser.h"

#include "platform/TypeRegistry.h"
#include "platform/content/ContentValues.h"
#include "platform/content/JsonSource.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

using nlohmann::json;

namespace {

// Entries with "template" go to EmitInstance, so here that key only serves the list of expected
// keys shown in a message.
constexpr std::string_view kObjectKeys[] = {"id",     "name",      "tag",        "layer",    "active",
                                            "parent", "transform", "components", "children", "template"};
// An instance has no "components" key: its components come from the template, and "overrides"
// changes their fields.
constexpr std::string_view kInstanceKeys[] = {"id",     "name",      "tag",      "layer",    "active",
                                              "parent", "transform", "children", "template", "overrides"};
constexpr std::string_view kOverrideKeys[] = {"object", "active", "transform", "component", "fields"};
constexpr std::string_view kComponentKeys[] = {"type", "enabled", "fields"};
constexpr std::string_view kTransformKeys[] = {"position", "rotation", "scale"};

template <std::size_t N>
bool Allowed(std::string_view key, const std::string_view (&keys)[N]) {
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

template <std::size_t N>
std::string KeyList(const std::string_view (&keys)[N]) {
    std::string s;
    for (std::string_view k : keys) s += (s.empty() ? "" : ", ") + std::string(k);
    return s;
}

// One object entry of the file, before the tree is put together.
struct Entry {
    // Points into the document given to Run; the entry does not own it.
    const json* j = nullptr;
    std::string label;  // for problems found before paths are known
    // Empty when the id is absent, malformed or already taken by an earlier entry.
    std::string id;
    std::string parentId;
    int parent = -1;  // entry index
    bool nested = false;
    // Differs from the entry's own index once a template has added several objects. It stays -1
    // when the entry could not be built.
    int decl = -1;  // index of its (root) object in the tree, once emitted
};

// Holds the state of one parse. The settings, template lookup, file name, tree and problem list
// belong to the caller and must outlive it. Entries, ids and the anonymous counter are not reset,
// so use a new Reader for each document.
class Reader {
public:
    Reader(const BuildSettings& settings, const ObjectTreeParser::TemplateLookup& templates,
           const std::string& file, ObjectTree& tree, ContentProblems& problems)
        : settings_(settings), templates_(templates), file_(file), tree_(tree), problems_(problems) {}

    // A wrong top-level shape ends the run, while an unknown key is reported and the objects are
    // still read.
    void Run(const json& doc) {
        if (!doc.is_object()) {
            Problem({}, {}, "expected an object with a list of \"objects\"");
            return;
        }
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects")
                Problem({}, it.key(), "unknown key (a content file holds \"objects\")");
        auto objects = doc.find("objects");
        if (objects == doc.end() || !objects->is_array()) {
            Problem({}, "objects", "expected a list of objects");
            return;
        }
        Collect(*objects, -1, "objects");
        RegisterIds();
        ResolveParents();
        BreakCycles();
        Emit();
    }

private:
    void Problem(const std::string& object, std::string field, std::string message) {
        problems_.Add(file_, object, std::move(field), std::move(message));
    }

    // Appends each entry before its children, so nested parents precede them in entries_. Labels
    // for unnamed entries show the place, such as "objects[2].children[0]". The recursion follows
    // the nesting of the JSON, which JsonSource::Parse limits for documents read through it.
    void Collect(const json& list, int parent, const std::string& where) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& j = list[i];
            std::string at = fmt::format("{}[{}]", where, i);
            if (!j.is_object()) {
                Problem(at, {}, "expected an object, got " + JsonSource::Describe(j));
                continue;
            }
            Entry e;
            e.j = &j;
            e.parent = parent;
            e.nested = parent >= 0;
            auto name = j.find("name");
            e.label = name != j.end() && name->is_string() ? name->get<std::string>() : at;
            if (auto id = j.find("id"); id != j.end()) {
                // The separator '/' joins instance ids to template ids, and '#' starts the scopes
                // made for instances without an id, so an authored id with either could clash with
                // a generated one. The empty test must come before the look at the first
                // character. A rejected id leaves the object without one, and it is still checked.
                if (!id->is_string() || id->get_ref<const std::string&>().empty() ||
                    id->get_ref<const std::string&>().find('/') != std::string::npos ||
                    id->get_ref<const std::string&>()[0] == '#') {
                    Problem(e.label, "id",
                            "expected an id: a non-empty string without '/' that does not start with '#'");
                } else {
                    e.id = id->get<std::string>();
                }
            }
            if (auto p = j.find("parent"); p != j.end()) {
                if (e.nested) {
                    Problem(e.label, "parent",
                            "a nested object already has its parent; drop \"parent\" or the nesting");
                } else if (!p->is_string()) {
                    Problem(e.label, "parent", "expected the parent's id, got " + JsonSource::Describe(*p));
                } else {
                    e.parentId = p->get<std::string>();
                }
            }
            // An index is kept instead of a reference because the recursive call adds to entries_
            // and may move its storage. The local entry has been moved from, so the label is read
            // back through the index too.
            int index = static_cast<int>(entries_.size());
            entries_.push_back(std::move(e));
            if (auto c = j.find("children"); c != j.end()) {
                if (!c->is_array()) Problem(entries_[index].label, "children", "expected a list of objects");
                else Collect(*c, index, at + ".children");
            }
        }
    }

    void RegisterIds() {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (e.id.empty()) continue;
            auto [it, fresh] = byId_.emplace(e.id, static_cast<int>(i));
            if (!fresh) {
                Problem(
                    e.label, "id",
                    fmt::format("duplicate id \"{}\" (also used by {})", e.id, entries_[it->second].label));
                // The first entry keeps the id and this one goes on without it, so parent links by
                // that id lead to the first. It also keeps the later AddId calls free of repeats.
                e.id.clear();
            }
        }
    }

    void ResolveParents() {
        for (Entry& e : entries_) {
            if (e.parentId.empty()) continue;
            // All entries are registered by now, so the order in the file does not matter. Objects
            // inside a template copy, such as "rider/body", are not in this map and cannot be
            // named as parents. An unknown parent leaves the entry a root, so its contents still
            // get checked.
            auto it = byId_.find(e.parentId);
            if (it == byId_.end())
                Problem(e.label, "parent", fmt::format("no object has the id \"{}\"", e.parentId));
            else e.parent = it->second;
        }
    }

    // Parent links by id can loop; each loop is reported once and cut so the rest can be checked.
    void BreakCycles() {
        // Follows parent links upwards from each entry, marking as it goes. Without the cut, the
        // members of a loop would not be reachable from a root, and Emit would pass over them and
        // all their children.
        std::vector<int> state(entries_.size(), 0);  // 0 unseen, 1 on the current walk, 2 done
        for (std::size_t start = 0; start < entries_.size(); ++start) {
            std::vector<int> walk;
            int j = static_cast<int>(start);
            while (j >= 0 && state[static_cast<std::size_t>(j)] == 0) {
                state[static_cast<std::size_t>(j)] = 1;
                walk.push_back(j);
                j = entries_[static_cast<std::size_t>(j)].parent;
            }
            // Earlier walks have been marked 2, so a 1 here means this walk ran into itself. With
            // links 0 to 1, 1 to 2 and 2 to 1, the walk is 0, 1, 2 and stops at 1; the loop
            // reported is 1, 2, 1, without the 0 that merely leads into it.
            if (j >= 0 && state[static_cast<std::size_t>(j)] == 1) {
                auto first = std::find(walk.begin(), walk.end(), j);
                std::string loop;
                for (auto it = first; it != walk.end(); ++it)
                    loop += entries_[static_cast<std::size_t>(*it)].label + " -> ";
                loop += entries_[static_cast<std::size_t>(j)].label;
                Problem(entries_[static_cast<std::size_t>(j)].label, "parent", "parent cycle: " + loop);
                // The last entry walked holds the link that closes the loop. In the example, 2
                // becomes a root with 1 below it and 0 below that.
                entries_[static_cast<std::size_t>(walk.back())].parent = -1;
            }
            // Marks the walk as done, so later walks stop on reaching it and each entry is walked
            // once.
            for (int w : walk) state[static_cast<std::size_t>(w)] = 2;
        }
    }

    // Depth first from the roots, children in file order: the order objects are created in.
    void Emit() {
        // Entries are visited by rising index, so each child list and the root list keep file
        // order.
        std::vector<std::vector<int>> children(entries_.size());
        std::vector<int> roots;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            int p = entries_[i].parent;
            (p >= 0 ? children[static_cast<std::size_t>(p)] : roots).push_back(static_cast<int>(i));
        }
        struct Item {
            int entry;
            int depth;
        };
        // An explicit stack is used because links by id can form chains far deeper than the JSON
        // nesting. Roots and children are pushed in reverse so that the first in the file is
        // popped first. A root has depth 1.
        std::vector<Item> stack;
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, 1});
        while (!stack.empty()) {
            Item item = stack.back();
            stack.pop_back();
            Entry& e = entries_[static_cast<std::size_t>(item.entry)];
            if (item.depth > ObjectTreeParser::kMaxHierarchyDepth) {
                Problem(e.label, {},
                        fmt::format("the hierarchy is deeper than {} levels",
                                    ObjectTreeParser::kMaxHierarchyDepth));
                // Its children are not pushed, so a branch that is too deep gives one problem at
                // the first level past the limit.
                continue;
            }
            int parentDecl = e.parent >= 0 ? entries_[static_cast<std::size_t>(e.parent)].decl : -1;
            if (e.parent >= 0 && parentDecl < 0) continue;  // its parent could not be made
            // The mere presence of "template" makes the entry an instance, even when its value
            // turns out to be wrong.
            e.decl = e.j->contains("template") ? EmitInstance(e, parentDecl, item.depth)
                                               : EmitObject(e, parentDecl);
            // Children are pushed only once their parent has an index in the tree. A failed
            // instance therefore drops everything below it without further problems.
            if (e.decl < 0) continue;
            const auto& kids = children[static_cast<std::size_t>(item.entry)];
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, item.depth + 1});
        }
    }

    std::string PathUnder(int parentDecl, const std::string& name) const {
        return parentDecl >= 0 ? tree_.objects[static_cast<std::size_t>(parentDecl)].path + "/" + name : name;
    }

    // The keys every object may carry: name, tag, layer, active, transform.
    void ReadCommon(const json& j, ObjectDecl& decl, bool nameRequired) {
        // A key that is left out keeps what the declaration already holds: the defaults for a
        // plain object, the template root's values for an instance.
        if (auto n = j.find("name"); n != j.end()) {
            if (!n->is_string() || n->get_ref<const std::string&>().empty() ||
                n->get_ref<const std::string&>().find('/') != std::string::npos)
                Problem(decl.path, "name", "expected a name: a non-empty string without '/'");
            else decl.name = n->get<std::string>();
        } else if (nameRequired) {
            Problem(decl.path, "name", "every object needs a name");
        }
        // Set after the name so that the problems below show the final path. The parent index must
        // already refer to an object in the tree.
        decl.path = PathUnder(decl.parent, decl.name);
        if (auto t = j.find("tag"); t != j.end()) {
            if (!t->is_string())
                Problem(decl.path, "tag", "expected a tag name, got " + JsonSource::Describe(*t));
            else if (!settings_.HasTag(t->get_ref<const std::string&>()))
                Problem(decl.path, "tag",
                        fmt::format("unknown tag \"{}\" (tags are declared in build.json)",
                                    t->get<std::string>()));
            else decl.tag = t->get<std::string>();
        }
        if (auto l = j.find("layer"); l != j.end()) {
            // A value that is not a string also yields -1, so its kind is tested first to pick the
            // right message.
            int index = l->is_string() ? settings_.LayerIndex(l->get_ref<const std::string&>()) : -1;
            if (!l->is_string())
                Problem(decl.path, "layer", "expected a layer name, got " + JsonSource::Describe(*l));
            else if (index < 0)
                Problem(decl.path, "layer",
                        fmt::format("unknown layer \"{}\" (layers are named in build.json)",
                                    l->get<std::string>()));
            else decl.layer = index;
        }
        std::string error;
        if (auto a = j.find("active"); a != j.end() && !ContentValues::Bool(*a, decl.active, error))
            Problem(decl.path, "active", error);
        if (auto t = j.find("transform"); t != j.end()) ReadTransform(*t, decl, "transform");
    }

    // Reads each given part on its own, so one bad part does not stop the others, and a missing
    // part keeps its current value. The key is the prefix for problems, such as "transform" or
    // "overrides[0].transform".
    void ReadTransform(const json& t, ObjectDecl& decl, const std::string& key) {
        if (!t.is_object()) {
            Problem(decl.path, key, "expected {\"position\": ..., \"rotation\": ..., \"scale\": ...}");
            return;
        }
        for (auto it = t.begin(); it != t.end(); ++it)
            if (!Allowed(it.key(), kTransformKeys))
                Problem(decl.path, key + "." + it.key(),
                        "unknown key (expected " + KeyList(kTransformKeys) + ")");
        std::string error;
        if (auto p = t.find("position"); p != t.end() && !ContentValues::Vector3(*p, decl.position, error))
            Problem(decl.path, key + ".position", error);
        if (auto r = t.find("rotation"); r != t.end() && !ContentValues::Float(*r, decl.rotation, error))
            Problem(decl.path, key + ".rotation", error);
        if (auto s = t.find("scale"); s != t.end() && !ContentValues::Scale(*s, decl.scale, error))
            Problem(decl.path, key + ".scale", error);
    }

    int EmitObject(Entry& e, int parentDecl) {
        const json& j = *e.j;
        ObjectDecl decl;
        decl.parent = parentDecl;
        decl.file = file_;
        decl.id = e.id;
        // The label gives problems a path before the name is read, and stays as the name when the
        // entry has no valid one.
        decl.name = e.label;
        decl.path = PathUnder(parentDecl, e.label);
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!Allowed(it.key(), kObjectKeys))
                Problem(decl.path, it.key(), "unknown key (expected " + KeyList(kObjectKeys) + ")");
        ReadCommon(j, decl, true);
        if (auto c = j.find("components"); c != j.end()) {
            if (!c->is_array()) {
                Problem(decl.path, "components", "expected a list of components");
            } else {
                for (std::size_t i = 0; i < c->size(); ++i) ReadComponent((*c)[i], i, decl);
            }
        }
        int index = static_cast<int>(tree_.objects.size());
        // The result can be ignored: RegisterIds left the ids of entries unique, and those copied
        // from templates contain a '/', which an entry's id cannot.
        if (!decl.id.empty()) tree_.AddId(decl.id, index);
        tree_.objects.push_back(std::move(decl));
        return index;
    }

    void ReadComponent(const json& c, std::size_t i, ObjectDecl& decl) {
        std::string at = fmt::format("components[{}]", i);
        if (!c.is_object()) {
            Problem(decl.path, at,
                    "expected {\"type\": ..., \"fields\": {...}}, got " + JsonSource::Describe(c));
            return;
        }
        // Without a known type there is nothing to name in later messages, so those cases return
        // at once. After that, problems are gathered so that one pass reports them all, and the
        // component is added only if there were none.
        ComponentDecl comp;
        auto type = c.find("type");
        if (type == c.end() || !type->is_string()) {
            Problem(decl.path, at, "a component needs its \"type\"");
            return;
        }
        comp.type = type->get<std::string>();
        if (!TypeRegistry::Instance().FindComponent(comp.type)) {
            Problem(decl.path, at, fmt::format("unknown component type \"{}\"", comp.type));
            return;
        }
        bool ok = true;
        for (auto it = c.begin(); it != c.end(); ++it)
            if (!Allowed(it.key(), kComponentKeys)) {
                Problem(decl.path, comp.type + "." + it.key(),
                        "unknown key of a component (expected " + KeyList(kComponentKeys) + ")");
                ok = false;
            }
        std::string error;
        if (auto en = c.find("enabled"); en != c.end() && !ContentValues::Bool(*en, comp.enabled, error)) {
            Problem(decl.path, comp.type + ".enabled", error);
            ok = false;
        }
        if (auto f = c.find("fields"); f != c.end()) {
            if (!f->is_object()) {
                Problem(decl.path, comp.type + ".fields", "expected an object of field values");
                ok = false;
            } else {
                // Field names and values are stored as they stand, without being checked here.
                // Without "fields" the component keeps an empty object.
                comp.fields = *f;
            }
        }
        if (ok) decl.components.push_back(std::move(comp));
    }

    // Copies the template's objects in place of the entry: the root takes the entry's name,
    // transform and flags where given, and everything gets the instance's id as a prefix.
    int EmitInstance(Entry& e, int parentDecl, int depth) {
        const json& j = *e.j;
        std::string label = PathUnder(parentDecl, e.label);
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!Allowed(it.key(), kInstanceKeys))
                Problem(label, it.key(),
                        "unknown key of a template instance (expected " + KeyList(kInstanceKeys) + ")");
        // The value is const, so this lookup needs the key to exist; Emit has checked that before
        // calling.
        const json& name = j["template"];
        if (!name.is_string()) {
            Problem(label, "template", "expected a template name, got " + JsonSource::Describe(name));
            return -1;
        }
        std::string why;
        // The lookup returns the template's tree and may put the reason for a failure into the
        // string, which then becomes the message.
        const ObjectTree* source = templates_(name.get_ref<const std::string&>(), why);
        if (!source || source->objects.empty()) {
            Problem(label, "template", why.empty() ? "the template has no objects" : why);
            return -1;
        }
        // Finds the height of the template by counting the steps from each object to its root,
        // where the root alone counts as 1.
        int deepest = 0;
        for (const ObjectDecl& o : source->objects) {
            int d = 1;
            for (int p = o.parent; p >= 0; p = source->objects[static_cast<std::size_t>(p)].parent) ++d;
            deepest = std::max(deepest, d);
        }
        // The template's root takes the entry's own level, hence the minus one: at depth 2, a
        // template 3 levels high reaches level 4. This and the object limit are tested before
        // copying, so a refused instance leaves nothing in the tree.
        if (depth - 1 + deepest > ObjectTreeParser::kMaxHierarchyDepth) {
            Problem(
                label, {},
                fmt::format("the hierarchy is deeper than {} levels", ObjectTreeParser::kMaxHierarchyDepth));
            return -1;
        }
        if (tree_.objects.size() + source->objects.size() > ObjectTreeParser::kMaxObjects) {
            Problem(label, "template",
                    fmt::format("the file makes more than {} objects", ObjectTreeParser::kMaxObjects));
            return -1;
        }
        // An instance without an id gets "#1", "#2" and so on, so two unnamed copies of one
        // template keep their ids and references apart.
        const std::string scope = e.id.empty() ? fmt::format("#{}", ++anonymous_) : e.id;
        // With scope "rider", the id "body" becomes "rider/body". An empty scope becomes "rider",
        // and the scope "bow" of an instance nested in the template becomes "rider/bow".
        auto prefixed = [&](const std::string& s) { return s.empty() ? scope : scope + "/" + s; };
        const int base = static_cast<int>(tree_.objects.size());
        for (std::size_t i = 0; i < source->objects.size(); ++i) {
            ObjectDecl copy = source->objects[i];
            copy.fromTemplate = true;
            copy.scope = prefixed(copy.scope);
            if (!copy.id.empty()) copy.id = prefixed(copy.id);
            // Template indices are shifted by where the copy starts: with base 10, parent 2
            // becomes 12. The template's root hangs under the entry's parent instead. Only the
            // first object may be a root, since each later one reads its parent's path below.
            copy.parent = copy.parent >= 0 ? base + copy.parent : parentDecl;
            if (i == 0) {
                // Lays the entry's keys over the copied root. The name is optional here because
                // the template supplies one.
                ReadCommon(j, copy, false);
            } else {
                // Rebuilt from the copied parent, which is already in the tree, so a renamed root
                // shows in all paths below it: "Rider/Body" becomes "Hero/Body".
                copy.path = tree_.objects[static_cast<std::size_t>(copy.parent)].path + "/" + copy.name;
            }
            int index = static_cast<int>(tree_.objects.size());
            if (!copy.id.empty()) tree_.AddId(copy.id, index);
            // The root can thus be found by two ids when it has one in the template, for example
            // "rider" and "rider/root". A generated "#1" is not registered as an id.
            if (i == 0 && !e.id.empty()) tree_.AddId(e.id, index);
            tree_.objects.push_back(std::move(copy));
        }
        // Runs after the whole copy is in the tree, so a change can name an object anywhere in it.
        // The index returned is the copied root, which becomes the parent of the entry's own
        // children.
        if (auto o = j.find("overrides"); o != j.end()) ApplyOverrides(*o, base, scope, label);
        return base;
    }

    // Changes made to one copy of a template, by an object's id inside it: its active flag, its local
    // transform (the keys given) and fields of its components. A changed object is checked again with
    // the scene, so a bad value is reported there; references in changed fields stay inside the copy.
    void ApplyOverrides(const json& list, int base, const std::string& scope, const std::string& label) {
        if (!list.is_array()) {
            Problem(label, "overrides", "expected a list of {\"object\": id, ...} changes");
            return;
        }
        for (std::size_t n = 0; n < list.size(); ++n) {
            const json& o = list[n];
            const std::string at = fmt::format("overrides[{}]", n);
            if (!o.is_object() || !o.contains("object") || !o["object"].is_string()) {
                Problem(label, at,
                        "expected {\"object\": id, \"active\": ..., \"component\": type, \"fields\": {...}}");
                continue;
            }
            for (auto it = o.begin(); it != o.end(); ++it)
                if (!Allowed(it.key(), kOverrideKeys))
                    Problem(label, at + "." + it.key(),
                            "unknown key (expected " + KeyList(kOverrideKeys) + ")");
            const std::string& id = o["object"].get_ref<const std::string&>();
            // The id is looked up as the template knows it: "body" finds "rider/body", and
            // "bow/string" reaches into an instance nested in the template.
            const int index = tree_.Find(scope, id);
            // Covers the -1 of an unknown id as well as an object that was in the tree before this
            // copy.
            if (index < base) {
                Problem(label, at + ".object",
                        fmt::format("the template has no object with the id \"{}\"", id));
                continue;
            }
            // The reference stays valid through the iteration because nothing is added to the tree
            // here.
            ObjectDecl& decl = tree_.objects[static_cast<std::size_t>(index)];
            std::string error;
            if (auto a = o.find("active"); a != o.end() && !ContentValues::Bool(*a, decl.active, error))
                Problem(decl.path, at + ".active", error);
            if (auto t = o.find("transform"); t != o.end()) ReadTransform(*t, decl, at + ".transform");
            auto type = o.find("component");
            auto fields = o.find("fields");
            // Changes of the active flag and transform are done by now. With no fields to change,
            // the object still counts as checked with its template and keeps the template's file.
            if (type == o.end() && fields == o.end()) continue;
            if (type == o.end() || !type->is_string() || fields == o.end() || !fields->is_object()) {
                Problem(decl.path, at,
                        "a change of fields needs \"component\" (a type) and \"fields\" (an object)");
                continue;
            }
            // Takes the first component of that type if the object has several.
            auto comp = std::find_if(
                decl.components.begin(), decl.components.end(),
                [&](const ComponentDecl& c) { return c.type == type->get_ref<const std::string&>(); });
            if (comp == decl.components.end()) {
                Problem(decl.path, at + ".component",
                        fmt::format("the object has no {} component", type->get<std::string>()));
                continue;
            }
            // Merges by top-level key: {"speed": 5} over {"speed": 3, "jump": 2} gives speed 5 and
            // jump 2. A list or record is replaced whole. The fields belong to this copy, so the
            // template and other instances keep theirs.
            for (auto it = fields->begin(); it != fields->end(); ++it) comp->fields[it.key()] = it.value();
            // The fields are no longer those checked with the template, so the mark is cleared and
            // the file becomes the one holding the change. The scope is left alone, which keeps
            // references inside the copy.
            decl.fromTemplate = false;
            decl.file = file_;
        }
    }

    const BuildSettings& settings_;
    const ObjectTreeParser::TemplateLookup& templates_;
    const std::string& file_;
    ObjectTree& tree_;
    ContentProblems& problems_;
    // Filled by Collect. Parent links and the id map hold indices into this list, so entries must
    // not be removed or reordered.
    std::vector<Entry> entries_;
    // Maps to indices in entries_, not in the tree.
    std::unordered_map<std::string, int> byId_;
    int anonymous_ = 0;
};

}  // namespace

// Replaces the output tree even on failure, when it holds whatever could be built, so the result
// must be checked before the tree is used.
bool ObjectTreeParser::Parse(const json& doc, const std::string& file, ObjectTree& out,
                             ContentProblems& problems) {
    const std::size_t before = problems.Count();
    out = ObjectTree{};
    out.file = file;
    Reader(settings_, templates_, file, out, problems).Run(doc);
    // The list may already hold problems from before this call, so success means that none were
    // added, not that the list is empty.
    return problems.Count() == before;
}
