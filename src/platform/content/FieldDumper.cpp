/*
 * Runs a type's Describe function against a visitor that copies each visited field into ordered
 * JSON, so keys keep the order of declaration. Dump makes a Writer for one call; its stack points
 * at the object or array being filled, and Put adds each value to the top one. Records and lists
 * push a container of their own, let the description fill it, then pop it and put it into their
 * parent. References are checked against the sets in Context::live, when given, before they are
 * followed.
 */
#include "platform/content/FieldDumper.h"

#include "platform/AuthoredEvent.h"
#include "platform/Component.h"
#include "platform/DataAsset.h"
#include "platform/SceneObject.h"
#include "platform/content/BuildSettings.h"
#include "platform/content/ObjectTemplate.h"

#include <fmt/format.h>

#include <cstdlib>

using json = nlohmann::ordered_json;

namespace {

constexpr const char* kDestroyed = "(destroyed)";

// The FieldUse argument is ignored throughout, so run-time state and computed properties are
// written just like authored fields.
class Writer : public FieldVisitor {
public:
    explicit Writer(const FieldDumper::Context& c) : c_(c) {}

    json Run(const std::function<void(Fields&)>& describe) {
        json root = json::object();
        // The stack holds plain pointers to local variables, so each push needs its pop before the
        // local goes out of scope.
        stack_.push_back(&root);
        Fields f(*this);
        describe(f);
        stack_.pop_back();
        return root;
    }

    void Value(std::string_view n, bool& v, FieldUse) override { Put(n, v); }
    void Value(std::string_view n, int& v, FieldUse) override { Put(n, v); }
    void Value(std::string_view n, float& v, FieldUse) override { Put(n, FieldDumper::Number(v)); }
    void Value(std::string_view n, std::string& v, FieldUse) override { Put(n, v); }
    void Value(std::string_view n, Vec2& v, FieldUse) override {
        Put(n, json::array({FieldDumper::Number(v.x), FieldDumper::Number(v.y)}));
    }
    void Value(std::string_view n, Vec3& v, FieldUse) override { Put(n, FieldDumper::Vector(v)); }
    void Value(std::string_view n, Color& v, FieldUse) override {
        Put(n, json::array({FieldDumper::Number(v.r), FieldDumper::Number(v.g), FieldDumper::Number(v.b),
                            FieldDumper::Number(v.a)}));
    }
    // Without settings there are no layer names to look up, so the raw bit value is written
    // instead.
    void Value(std::string_view n, LayerMask& v, FieldUse) override {
        if (c_.settings) Put(n, json(c_.settings->MaskToJson(v)));
        else Put(n, v.value);
    }
    void Enum(std::string_view n, int& v, std::span<const std::string_view> names, FieldUse) override {
        // A value outside the name table is written as its number, so a bad enum still shows up in
        // the dump.
        if (v >= 0 && static_cast<std::size_t>(v) < names.size())
            Put(n, std::string(names[static_cast<std::size_t>(v)]));
        else Put(n, v);
    }
    void ObjectRef(std::string_view n, SceneObject*& v, FieldUse) override { Put(n, ObjectPath(v)); }
    void TransformRef(std::string_view n, Transform*& v, FieldUse) override {
        if (!v) return Put(n, nullptr);
        // Only the pointer's value is compared with the live set. This has to come before
        // gameObject() is called, which would read through the pointer.
        if (c_.live && !c_.live->transforms.contains(v)) return Put(n, kDestroyed);
        Put(n, ObjectPath(&v->gameObject()));
    }
    void ComponentRef(std::string_view n, const ComponentSlot& slot, FieldUse) override {
        Component* c = slot.get();
        if (!c) return Put(n, nullptr);
        // Same order as for transforms: TypeName() and gameObject() may be called only once the
        // component is known to be live.
        if (c_.live && !c_.live->components.contains(c)) return Put(n, kDestroyed);
        Put(n, json{{"object", ObjectPath(&c->gameObject())}, {"type", std::string(c->TypeName())}});
    }
    void AssetRef(std::string_view n, const AssetSlot& slot, FieldUse) override {
        DataAsset* a = slot.get();
        Put(n, a ? json(a->name) : json(nullptr));
    }
    void TemplateRef(std::string_view n, const ObjectTemplate*& v, FieldUse) override {
        Put(n, v ? json(v->name()) : json(nullptr));
    }
    void Event(std::string_view n, AuthoredEvent& ev) override {
        json calls = json::array();
        for (const AuthoredEvent::Call& call : ev.calls) {
            // A call with no target has no path to show, so it is listed only as a marker that
            // keeps its place in the order.
            if (!call.target) {
                calls.push_back(json{{"call", "(code)"}});
                continue;
            }
            json entry{{"target", ObjectPath(call.target)}, {"call", call.operation}};
            if (!call.component.empty()) entry["component"] = call.component;
            // The argument is written according to the type it holds. When it holds none of these
            // the "arg" key is left out.
            if (auto* b = std::get_if<bool>(&call.argument)) entry["arg"] = *b;
            else if (auto* i = std::get_if<int>(&call.argument)) entry["arg"] = *i;
            else if (auto* f = std::get_if<float>(&call.argument)) entry["arg"] = FieldDumper::Number(*f);
            else if (auto* s = std::get_if<std::string>(&call.argument)) entry["arg"] = *s;
            else if (auto* o = std::get_if<SceneObject*>(&call.argument)) entry["arg"] = ObjectPath(*o);
            calls.push_back(std::move(entry));
        }
        Put(n, std::move(calls));
    }
    void Record(std::string_view n, const std::function<void(Fields&)>& describe, FieldUse) override {
        json record = json::object();
        // The record is filled as a separate local and moved into its parent after the pop.
        // Putting it in earlier would make Put add the record to itself, since Put writes to the
        // top of the stack.
        stack_.push_back(&record);
        Fields f(*this);
        describe(f);
        stack_.pop_back();
        Put(n, std::move(record));
    }
    void List(std::string_view n, const ListAccess& list, FieldUse) override {
        json items = json::array();
        stack_.push_back(&items);
        Fields f(*this);
        // While the array is on top of the stack, Put appends and ignores names, so element i
        // lands at index i.
        for (std::size_t i = 0; i < list.size(); ++i) list.element(f, i);
        stack_.pop_back();
        Put(n, std::move(items));
    }

private:
    template <typename V>
    void Put(std::string_view n, V&& value) {
        json& top = *stack_.back();
        if (top.is_array()) top.push_back(std::forward<V>(value));
        else top[std::string(n)] = std::forward<V>(value);
    }
    json ObjectPath(const SceneObject* o) const {
        if (!o) return nullptr;
        // The lookup uses the address alone, so Path() is never called on an object missing from
        // the live set.
        if (c_.live && !c_.live->objects.contains(o)) return kDestroyed;
        return o->Path();
    }

    const FieldDumper::Context& c_;
    std::vector<json*> stack_;
};

}  // namespace

json FieldDumper::Dump(const std::function<void(Fields&)>& describe, const Context& context) {
    return Writer(context).Run(describe);
}

json FieldDumper::Number(float v) {
    // fmt's shortest form for the float, read back as the double JSON stores: 0.1f prints as 0.1.
    if (!std::isfinite(v)) return nullptr;
    // Storing the float directly would widen 0.1f to 0.10000000149011612 in the double.
    return std::strtod(fmt::format("{}", v).c_str(), nullptr);
}

json FieldDumper::Vector(Vec3 v) { return json::array({Number(v.x), Number(v.y), Number(v.z)}); }
