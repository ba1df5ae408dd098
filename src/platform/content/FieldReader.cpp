/*
 * Fills a component's or asset's declared fields from JSON and binds authored events to the
 * operations they call. Read creates a Reader and hands it to the describe function, which calls
 * back once per field. Each callback fetches its JSON with Take, converts it or resolves the
 * reference through the context, and assigns only on success. A stack of frames tracks the object
 * or list element being read, and supplies both the lookups and the labels in problems. Errors are
 * added to the shared list and reading goes on, so one pass can report several.
 */
#include "platform/content/FieldReader.h"

#include "platform/AuthoredEvent.h"
#include "platform/Component.h"
#include "platform/DataAsset.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/content/ContentValues.h"
#include "platform/content/JsonSource.h"

#include <fmt/format.h>

#include <set>

using nlohmann::json;

namespace {

// A visitor that looks only at operations.
struct OperationFinder : PartialFieldVisitor {
    // Left empty when only the list of names is needed.
    std::string_view wanted;
    ::Operation found;
    std::vector<std::string> names;
    void Operation(std::string_view name, const ::Operation& call) override {
        names.emplace_back(name);
        // The first operation with the wanted name wins; a later duplicate is still listed in
        // names but not taken.
        if (!found && name == wanted) found = call;
    }
};

// Context and problems are held by reference, so a Reader must not outlive the call that created
// it.
class Reader : public FieldVisitor {
public:
    Reader(const FieldReader::Context& context, ContentProblems& problems)
        : c_(context), problems_(problems) {}

    // Used for the top-level fields and again for each nested record. The description decides
    // which keys exist: Take marks each one it finds, and the loop afterwards reports the keys
    // nobody asked for. A declared field missing from the JSON is no problem and keeps its current
    // value.
    void ReadObject(const json& fields, const std::function<void(Fields&)>& describe,
                    const std::string& prefix) {
        if (!fields.is_object()) {
            Problem(prefix, "expected an object of field values, got " + JsonSource::Describe(fields));
            return;
        }
        frames_.push_back({&fields, nullptr, prefix, {}});
        Fields f(*this);
        describe(f);
        // Fetched only after describe has run, because nested records and lists push onto frames_
        // and may reallocate it, which would leave an earlier reference dangling.
        Frame& top = frames_.back();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (!top.seen.contains(it.key())) Problem(Join(prefix, it.key()), "unknown field");
        frames_.pop_back();
    }

    void Value(std::string_view n, bool& v, FieldUse u) override { Scalar(n, u, v, ContentValues::Bool); }
    void Value(std::string_view n, int& v, FieldUse u) override { Scalar(n, u, v, ContentValues::Int); }
    void Value(std::string_view n, float& v, FieldUse u) override { Scalar(n, u, v, ContentValues::Float); }
    void Value(std::string_view n, std::string& v, FieldUse u) override {
        Scalar(n, u, v, ContentValues::String);
    }
    void Value(std::string_view n, Vec2& v, FieldUse u) override { Scalar(n, u, v, ContentValues::Vector2); }
    void Value(std::string_view n, Vec3& v, FieldUse u) override { Scalar(n, u, v, ContentValues::Vector3); }
    void Value(std::string_view n, Color& v, FieldUse u) override { Scalar(n, u, v, ContentValues::Colour); }

    void Value(std::string_view n, LayerMask& v, FieldUse u) override {
        const json* j = Take(n, u);
        if (!j) return;
        if (!j->is_array())
            return Problem(Label(n), "expected a list of layer names, got " + JsonSource::Describe(*j));
        // Bits are gathered in a local mask, so one bad layer leaves the field's old mask whole
        // instead of half replaced.
        LayerMask mask;
        for (const json& e : *j) {
            // By name, or by number for a layer build.json leaves unnamed.
            int layer = e.is_string() ? c_.settings.LayerIndex(e.get_ref<const std::string&>()) : -1;
            std::string ignored;
            // A number that is no int, or is kLayerCount or more, becomes -1; a negative number is
            // already below 0. Both therefore end in the same report below, and the shift only
            // sees indices from 0 to kLayerCount - 1.
            if (!e.is_string() &&
                (!ContentValues::Int(e, layer, ignored) || layer >= BuildSettings::kLayerCount))
                layer = -1;
            if (layer < 0)
                return Problem(Label(n), fmt::format("unknown layer {} (layers are named in build.json)",
                                                     JsonSource::Describe(e)));
            // Layers 0 and 3 set bits 1 and 8.
            mask.value |= 1u << layer;
        }
        v = mask;
    }

    // Takes a name, matched exactly, or its index in the table. With names {"Idle", "Run"}, "Run"
    // and 1 both store 1, while 2 is reported as out of range.
    void Enum(std::string_view n, int& v, std::span<const std::string_view> names, FieldUse u) override {
        const json* j = Take(n, u);
        if (!j) return;
        std::string list;
        for (std::string_view s : names) list += (list.empty() ? "" : ", ") + std::string(s);
        if (j->is_string()) {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == j->get_ref<const std::string&>()) {
                    v = static_cast<int>(i);
                    return;
                }
            return Problem(Label(n),
                           fmt::format("out of range: {} is not one of {}", JsonSource::Describe(*j), list));
        }
        int raw = 0;
        std::string error;
        if (!ContentValues::Int(*j, raw, error)) return Problem(Label(n), "expected one of " + list);
        if (raw < 0 || static_cast<std::size_t>(raw) >= names.size())
            return Problem(Label(n),
                           fmt::format("out of range: {} is not 0..{} ({})", raw, names.size() - 1, list));
        v = raw;
    }

    void ObjectRef(std::string_view n, SceneObject*& v, FieldUse u) override {
        const json* j = Take(n, u);
        if (!j) return;
        if (j->is_null()) {
            v = nullptr;
            return;
        }
        // ResolveObject has already reported a failure, so the field just keeps its value. An
        // explicit null is what clears a reference.
        if (SceneObject* o = ResolveObject(n, *j, {"object"})) v = o;
    }

    void TransformRef(std::string_view n, Transform*& v, FieldUse u) override {
        const json* j = Take(n, u);
        if (!j) return;
        if (j->is_null()) {
            v = nullptr;
            return;
        }
        if (SceneObject* o = ResolveObject(n, *j, {"transform", "object"})) v = &o->transform();
    }

    // Accepts null, an object id, or an id with a component type. The object is found first, then
    // its components are offered to the slot in order, and the first one the slot accepts is
    // stored.
    void ComponentRef(std::string_view n, const ComponentSlot& slot, FieldUse u) override {
        const json* j = Take(n, u);
        if (!j) return;
        if (j->is_null()) {
            slot.set(nullptr);
            return;
        }
        std::string type;
        const json* id = j;
        if (j->is_object()) {
            for (auto it = j->begin(); it != j->end(); ++it)
                if (it.key() != "component" && it.key() != "type")
                    return Problem(Label(n), "expected {\"component\": \"id\", \"type\": \"Type\"}");
            auto t = j->find("type");
            if (t != j->end()) {
                if (!t->is_string()) return Problem(Label(n), "expected a component type name");
                type = t->get<std::string>();
                // The slot's own type name is allowed without a registry lookup, since it can be a
                // base type that is not registered as a component.
                if (type != slot.typeName && !TypeRegistry::Instance().FindComponent(type))
                    return Problem(Label(n), fmt::format("unknown component type \"{}\"", type));
            }
        }
        // The key check above lets {"type": "X"} through without an id; ResolveObject reports that
        // case.
        SceneObject* o = ResolveObject(n, *id, {"component"});
        if (!o) return;
        bool sawType = false;
        for (const auto& c : o->components()) {
            // The field's own (base) type name accepts any component the field can hold.
            if (!type.empty() && c->TypeName() != type && type != slot.typeName) continue;
            // Remembers that a candidate was found even if the slot refuses it, so the message can
            // tell a component of the wrong kind from one that is absent.
            sawType = true;
            if (slot.set(c.get())) return;
        }
        std::string wanted = type.empty() ? std::string(slot.typeName) : type;
        if (sawType && !type.empty())
            return Problem(Label(n), fmt::format("the {} on {} is not a {}", type, o->Path(), slot.typeName));
        Problem(Label(n), fmt::format("dangling reference: {} has no {} component", o->Path(), wanted));
    }

    void AssetRef(std::string_view n, const AssetSlot& slot, FieldUse u) override {
        const json* j = Take(n, u);
        if (!j) return;
        if (j->is_null()) {
            slot.set(nullptr);
            return;
        }
        std::string name;
        if (!RefName(n, *j, "asset", name)) return;
        DataAsset* a = c_.refs.Asset(name);
        if (!a)
            return Problem(Label(n), fmt::format("dangling reference: no data asset \"{}\" (assets/{}.json)",
                                                 name, name));
        // The slot does the type check: set returns false when the asset is not of the kind the
        // field holds.
        if (!slot.set(a))
            return Problem(Label(n), fmt::format("the asset \"{}\" is a {}, not a {}", name, a->TypeName(),
                                                 slot.typeName));
    }

    void TemplateRef(std::string_view n, const ObjectTemplate*& v, FieldUse u) override {
        const json* j = Take(n, u);
        if (!j) return;
        if (j->is_null()) {
            v = nullptr;
            return;
        }
        std::string name;
        if (!RefName(n, *j, "template", name)) return;
        const ObjectTemplate* t = c_.refs.Template(name);
        if (!t) return Problem(Label(n), fmt::format("dangling reference: no object template \"{}\"", name));
        v = t;
    }

    // Replaces the event's calls as a whole. Every entry is tried, so each bad one is reported,
    // but a single failure keeps the previous calls. An empty list is valid and clears the event.
    void Event(std::string_view n, AuthoredEvent& ev) override {
        const json* j = Take(n, FieldUse::Authored);
        if (!j) return;
        if (!j->is_array())
            return Problem(Label(n),
                           "expected a list of calls [{\"target\": \"id\", \"call\": \"Operation\"}]");
        std::vector<AuthoredEvent::Call> calls;
        bool ok = true;
        for (std::size_t i = 0; i < j->size(); ++i) {
            AuthoredEvent::Call call;
            if (BindCall((*j)[i], fmt::format("{}[{}]", Label(n), i), call)) calls.push_back(std::move(call));
            else ok = false;
        }
        if (ok) ev.calls = std::move(calls);
    }

    void Record(std::string_view n, const std::function<void(Fields&)>& describe, FieldUse u) override {
        const json* j = Take(n, u);
        if (!j) return;
        // For a record inside a list n is empty, so Label gives the element's own prefix, such as
        // "waves[2]", and its fields are reported as "waves[2].count".
        ReadObject(*j, describe, Label(n));
    }

    void List(std::string_view n, const ListAccess& list, FieldUse u) override {
        const json* j = Take(n, u);
        if (!j) return;
        if (!j->is_array()) return Problem(Label(n), "expected a list, got " + JsonSource::Describe(*j));
        // Taken before any element frame is pushed, because Label reads the top frame's prefix.
        const std::string label = Label(n);
        // Sized first so that element(f, i) has an entry to fill. Unlike an event, a list is not
        // all or nothing: the new size stays and the other elements are still read when one fails.
        list.resize(j->size());
        for (std::size_t i = 0; i < j->size(); ++i) {
            frames_.push_back({nullptr, &(*j)[i], fmt::format("{}[{}]", label, i), {}});
            Fields f(*this);
            list.element(f, i);
            frames_.pop_back();
        }
    }

    void Operation(std::string_view n, const ::Operation&) override {
        // The use check is off because only the key's presence matters. Take also marks the key as
        // seen, so it is not reported a second time as an unknown field.
        if (Take(n, FieldUse::Authored, false)) Problem(Label(n), "is an operation, not a field");
    }

private:
    // One level of nesting. Exactly one of object and element is set, and seen is filled only for
    // objects.
    struct Frame {
        const json* object;   // named fields are looked up here...
        const json* element;  // ...or this is the one unnamed value of a list element
        std::string prefix;
        std::set<std::string, std::less<>> seen;
    };

    static std::string Join(const std::string& prefix, std::string_view name) {
        // An empty name stands for the value of the list element itself, so nothing is appended to
        // a prefix like "points[1]".
        if (name.empty()) return prefix;
        return prefix.empty() ? std::string(name) : prefix + "." + std::string(name);
    }
    std::string Label(std::string_view name) const { return Join(frames_.back().prefix, name); }

    void Problem(std::string field, std::string message) {
        problems_.Add(c_.file, c_.object, std::move(field), std::move(message));
    }

    // The content value for a declared field, or null when the content leaves it out. Content for
    // a field that is not authored is a problem.
    const json* Take(std::string_view name, FieldUse use, bool checkUse = true) {
        Frame& top = frames_.back();
        const json* j = nullptr;
        if (top.element) {
            // A list element has no keys, so only the unnamed field matches it. In an object frame
            // it is the reverse, and an unnamed field finds nothing.
            j = name.empty() ? top.element : nullptr;
        } else if (!name.empty()) {
            auto it = top.object->find(name);
            if (it != top.object->end()) {
                j = &*it;
                // Marked before the use check below, so a key for run-time state gets that one
                // problem and not "unknown field" as well.
                top.seen.insert(std::string(name));
            }
        }
        if (!j || !checkUse || use == FieldUse::Authored) return j;
        Problem(Label(name), use == FieldUse::State ? "is run-time state, which content cannot set"
                                                    : "is a computed property, which content cannot set");
        return nullptr;
    }

    template <typename T, typename Parse>
    void Scalar(std::string_view n, FieldUse u, T& v, Parse parse) {
        const json* j = Take(n, u);
        if (!j) return;
        std::string error;
        // Parsed into a temporary, so the field changes only when the parse succeeds.
        T value{};
        if (!parse(*j, value, error)) return Problem(Label(n), error);
        v = value;
    }

    bool RefName(std::string_view n, const json& j, const char* key, std::string& out) {
        if (j.is_string()) {
            out = j.get<std::string>();
            return true;
        }
        // The object form must have exactly one key, so a stray or misspelt key beside the right
        // one is refused.
        if (j.is_object() && j.size() == 1 && j.contains(key) && j[key].is_string()) {
            out = j[key].get<std::string>();
            return true;
        }
        Problem(Label(n),
                fmt::format("expected a name or {{\"{}\": \"name\"}}, got {}", key, JsonSource::Describe(j)));
        return false;
    }

    // "id" or {"object": "id"} (with the keys allowed for this kind of reference).
    SceneObject* ResolveObject(std::string_view n, const json& j, std::initializer_list<const char*> keys) {
        const json* id = nullptr;
        if (j.is_string()) {
            id = &j;
        } else if (j.is_object() && !j.empty()) {
            // When several allowed keys are present the last in the list wins: for a transform,
            // "object" is taken over "transform".
            for (const char* k : keys)
                if (auto it = j.find(k); it != j.end()) id = &*it;
            const bool typed = std::string_view(*keys.begin()) == "component";
            for (auto it = j.begin(); it != j.end(); ++it) {
                bool known = typed && it.key() == "type";
                for (const char* k : keys) known = known || it.key() == k;
                // One unknown key discards the id already found, which sends the whole value to
                // the error below.
                if (!known) id = nullptr;
            }
        }
        if (!id || !id->is_string()) {
            Problem(Label(n), fmt::format("expected an object id or {{\"{}\": \"id\"}}, got {}",
                                          *keys.begin(), JsonSource::Describe(j)));
            return nullptr;
        }
        std::string why;
        SceneObject* o = c_.refs.Object(c_.scope, id->get_ref<const std::string&>(), why);
        if (!o) Problem(Label(n), "dangling reference: " + why);
        return o;
    }

    // Checks one authored call and fills in what is needed to run it. Without "component" the call
    // goes to the object itself, which offers only SetActive; with it, the operation is looked up
    // on that component. Returns false after reporting the first problem, and the caller then
    // drops the partly filled call.
    bool BindCall(const json& j, const std::string& label, AuthoredEvent::Call& call) {
        if (!j.is_object()) {
            Problem(label, "expected {\"target\": \"id\", \"call\": \"Operation\", \"arg\": value}");
            return false;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "target" && it.key() != "component" && it.key() != "call" && it.key() != "arg") {
                Problem(label,
                        fmt::format("unknown key \"{}\" (expected target, component, call, arg)", it.key()));
                return false;
            }
        auto target = j.find("target");
        auto op = j.find("call");
        if (target == j.end() || op == j.end() || !op->is_string()) {
            Problem(label, "a call needs a \"target\" and the name of the operation to \"call\"");
            return false;
        }
        std::string why;
        if (!target->is_string()) {
            Problem(label, "expected the target object's id");
            return false;
        }
        SceneObject* o = c_.refs.Object(c_.scope, target->get_ref<const std::string&>(), why);
        if (!o) {
            Problem(label, "unknown event target: " + why);
            return false;
        }
        call.target = o;
        call.operation = op->get<std::string>();
        // Read before the component is looked at, because the SetActive branch needs to know the
        // argument's type. A missing "arg" leaves the argument at its default.
        if (auto a = j.find("arg"); a != j.end() && !Argument(*a, label, call.argument)) return false;

        auto comp = j.find("component");
        if (comp == j.end()) {
            if (call.operation != "SetActive") {
                Problem(
                    label,
                    fmt::format("an object's own operation is SetActive; for \"{}\" name the \"component\"",
                                call.operation));
                return false;
            }
            // Only a JSON true or false is held as bool, so an "arg" of 1 or "true" is refused
            // here.
            const bool* on = std::get_if<bool>(&call.argument);
            if (!on) {
                Problem(label, "SetActive takes true or false as \"arg\"");
                return false;
            }
            // The function captures a bare object pointer, which does not keep the object alive.
            // The object's Lifetime() is therefore stored as the receiver and the call is marked
            // guarded.
            call.bound = [o](const OperationArg& arg) {
                if (const bool* b = std::get_if<bool>(&arg)) o->SetActive(*b);
            };
            call.receiver = o->Lifetime();
            call.guarded = true;
            return true;
        }
        if (!comp->is_string()) {
            Problem(label, "expected a component type name in \"component\"");
            return false;
        }
        call.component = comp->get<std::string>();
        for (const auto& c : o->components()) {
            // The type name must match exactly, so a base type's name finds nothing. When an
            // object has two components of the same type, the first is used.
            if (c->TypeName() != call.component) continue;
            call.bound = FieldReader::FindOperation(*c, call.operation);
            call.receiver = c->Lifetime();
            call.guarded = true;
            // An empty function means no operation had that name. The names the component does
            // have are added to the message.
            if (!call.bound) {
                std::string known = FieldReader::OperationNames(*c);
                Problem(label, fmt::format("{} has no operation \"{}\"{}", call.component, call.operation,
                                           known.empty() ? "" : " (it has " + known + ")"));
                return false;
            }
            return true;
        }
        Problem(label,
                fmt::format("unknown event target: {} has no {} component", o->Path(), call.component));
        return false;
    }

    // The JSON kind alone picks the type the argument holds: 3 becomes an int and 3.0 a float. A
    // string is kept as plain text, so an object has to be written as {"object": "id"}.
    bool Argument(const json& a, const std::string& label, OperationArg& out) {
        if (a.is_null()) out = std::monostate{};
        else if (a.is_boolean()) out = a.get<bool>();
        else if (a.is_number_integer()) {
            int v = 0;
            std::string error;
            if (!ContentValues::Int(a, v, error)) {
                Problem(label + ".arg", error);
                return false;
            }
            out = v;
        } else if (a.is_number_float()) {
            float v = 0;
            std::string error;
            if (!ContentValues::Float(a, v, error)) {
                Problem(label + ".arg", error);
                return false;
            }
            out = v;
        } else if (a.is_string()) {
            out = a.get<std::string>();
        } else if (a.is_object()) {
            SceneObject* o = ResolveObject("arg", a, {"object"});
            if (!o) return false;
            out = o;
        } else {
            Problem(label + ".arg",
                    "an argument is one value: a number, true/false, a string or {\"object\": \"id\"}");
            return false;
        }
        return true;
    }

    const FieldReader::Context& c_;
    ContentProblems& problems_;
    std::vector<Frame> frames_;
};

}  // namespace

bool FieldReader::Read(const json& fields, const std::function<void(Fields&)>& describe,
                       const Context& context, ContentProblems& problems) {
    // The list may already hold problems from earlier reads, so success means that this read added
    // none.
    const std::size_t before = problems.Count();
    Reader(context, problems).ReadObject(fields, describe, context.label);
    return problems.Count() == before;
}

::Operation FieldReader::FindOperation(Component& component, std::string_view name) {
    OperationFinder finder;
    finder.wanted = name;
    Fields f(finder);
    // Describe is run only to hear which operations it declares. The result is empty when none
    // matches, and callers have to test it before use.
    component.Describe(f);
    return finder.found;
}

std::string FieldReader::OperationNames(Component& component) {
    // With no wanted name set the finder just gathers names, which are joined in the order they
    // are declared. The result is empty for a component without operations.
    OperationFinder finder;
    Fields f(finder);
    component.Describe(f);
    std::string s;
    for (const std::string& n : finder.names) s += (s.empty() ? "" : ", ") + n;
    return s;
}
