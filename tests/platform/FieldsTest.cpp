#include "platform/AuthoredEvent.h"
#include "platform/DataAsset.h"
#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/TypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Mode { Slow, Fast };

}  // namespace

template <>
struct EnumNames<Mode> {
    static constexpr std::string_view names[] = {"Slow", "Fast"};
};

namespace {

struct Tuning : DataAsset {
    SUNDOWN_ASSET(Tuning)
    float speed = 2.5f;
    void Describe(Fields& f) override { f("speed", speed); }
};

struct Threshold {
    float level = 0.5f;
    AuthoredEvent onReached;
    void Describe(Fields& f) {
        f("level", level);
        f("onReached", onReached);
    }
};

struct Sample : Component {
    SUNDOWN_COMPONENT(Sample)
    bool flag = true;
    int count = 3;
    float rate = 0.25f;
    std::string label = "x";
    Vec2 offset{1, 2};
    Color tint = Color::White();
    LayerMask ground = LayerMask::Of(8);
    Mode mode = Mode::Fast;
    SceneObject* target = nullptr;
    Transform* anchor = nullptr;
    Sample* peer = nullptr;
    const Tuning* tuning = nullptr;
    std::vector<Threshold> thresholds{Threshold{}, Threshold{}};
    std::vector<float> weights{1, 2, 3};
    bool isBusy = false;
    int calls = 0;
    void Describe(Fields& f) override {
        f("flag", flag)("count", count)("rate", rate)("label", label)("offset", offset)("tint", tint);
        f("ground", ground)("mode", mode)("target", target)("anchor", anchor)("peer", peer)("tuning", tuning);
        f("thresholds", thresholds)("weights", weights);
        f("isBusy", isBusy, FieldUse::State);
        f.Property("Doubled", count * 2);
        f.Operation("Poke", [this] { ++calls; });
        f.Operation<int>("Add", [this](int n) { calls += n; });
    }
};
SUNDOWN_REGISTER_COMPONENT(Sample);
SUNDOWN_REGISTER_ASSET(Tuning);

// Writes "name:kind:use" for every visited field, recursing into records and lists.
struct Lister : FieldVisitor {
    std::vector<std::string> out;
    std::string prefix;
    std::vector<::Operation> operations;
    void Add(std::string_view n, const char* kind, FieldUse u) {
        out.push_back(prefix + std::string(n) + ":" + kind + ":" + std::to_string(static_cast<int>(u)));
    }
    void Value(std::string_view n, bool&, FieldUse u) override { Add(n, "bool", u); }
    void Value(std::string_view n, int&, FieldUse u) override { Add(n, "int", u); }
    void Value(std::string_view n, float&, FieldUse u) override { Add(n, "float", u); }
    void Value(std::string_view n, std::string&, FieldUse u) override { Add(n, "string", u); }
    void Value(std::string_view n, Vec2&, FieldUse u) override { Add(n, "vec2", u); }
    void Value(std::string_view n, Vec3&, FieldUse u) override { Add(n, "vec3", u); }
    void Value(std::string_view n, Color&, FieldUse u) override { Add(n, "color", u); }
    void Value(std::string_view n, LayerMask&, FieldUse u) override { Add(n, "mask", u); }
    void Enum(std::string_view n, int& v, std::span<const std::string_view> names, FieldUse u) override {
        Add(n, std::string(names[static_cast<std::size_t>(v)]) == "Fast" ? "enum=Fast" : "enum", u);
    }
    void ObjectRef(std::string_view n, SceneObject*&, FieldUse u) override { Add(n, "object", u); }
    void TransformRef(std::string_view n, Transform*&, FieldUse u) override { Add(n, "transform", u); }
    void ComponentRef(std::string_view n, const ComponentSlot& s, FieldUse u) override {
        Add(n, s.typeName == "Sample" ? "component<Sample>" : "component", u);
    }
    void AssetRef(std::string_view n, const AssetSlot& s, FieldUse u) override {
        Add(n, s.typeName == "Tuning" ? "asset<Tuning>" : "asset", u);
    }
    void TemplateRef(std::string_view n, const ObjectTemplate*&, FieldUse u) override { Add(n, "template", u); }
    void Event(std::string_view n, AuthoredEvent&) override { Add(n, "event", FieldUse::Authored); }
    void Record(std::string_view n, const std::function<void(Fields&)>& describe, FieldUse u) override {
        Add(n, "record", u);
        std::string saved = prefix;
        prefix += std::string(n) + ".";
        Fields f(*this);
        describe(f);
        prefix = saved;
    }
    void List(std::string_view n, const ListAccess& list, FieldUse u) override {
        Add(n, ("list" + std::to_string(list.size())).c_str(), u);
        if (list.size() == 0) return;
        std::string saved = prefix;
        prefix += std::string(n) + "[0]";
        Fields f(*this);
        list.element(f, 0);
        prefix = saved;
    }
    void Operation(std::string_view n, const ::Operation& call) override {
        Add(n, "operation", FieldUse::Authored);
        operations.push_back(call);
    }
};

TEST(Fields, OneDeclarationDrivesEveryVisitor) {
    Engine engine;
    Sample* s = engine.ActiveScene().CreateObject("S")->AddComponent<Sample>();
    Lister lister;
    Fields f(lister);
    s->Describe(f);
    const std::vector<std::string> expected = {
        "flag:bool:0", "count:int:0", "rate:float:0", "label:string:0", "offset:vec2:0", "tint:color:0",
        "ground:mask:0", "mode:enum=Fast:0", "target:object:0", "anchor:transform:0", "peer:component<Sample>:0",
        "tuning:asset<Tuning>:0", "thresholds:list2:0", "thresholds[0]:record:0", "thresholds[0].level:float:0",
        "thresholds[0].onReached:event:0", "weights:list3:0", "weights[0]:float:0", "isBusy:bool:1",
        "Doubled:int:2", "Poke:operation:0", "Add:operation:0"};
    EXPECT_EQ(lister.out, expected);
    lister.operations[0](std::monostate{});
    lister.operations[1](OperationArg{5});
    EXPECT_EQ(s->calls, 6);
}

TEST(Fields, ReferenceSlotsCheckTheType) {
    Engine engine;
    SceneObject* o = engine.ActiveScene().CreateObject("S");
    Sample* s = o->AddComponent<Sample>();
    struct Grab : Lister {
        const ComponentSlot* slot = nullptr;
        bool result = false;
        Component* candidate = nullptr;
        void ComponentRef(std::string_view, const ComponentSlot& sl, FieldUse) override {
            result = sl.set(candidate);
        }
    } grab;
    struct NotSample : Component {
        SUNDOWN_COMPONENT(NotSample)
    };
    grab.candidate = o->AddComponent<NotSample>();
    Fields f(grab);
    s->Describe(f);
    EXPECT_FALSE(grab.result);
    EXPECT_EQ(s->peer, nullptr);
    grab.candidate = s;
    s->Describe(f);
    EXPECT_TRUE(grab.result);
    EXPECT_EQ(s->peer, s);
}

TEST(Fields, TypesRegisterThemselvesByName) {
    const auto* c = TypeRegistry::Instance().FindComponent("Sample");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->create()->TypeName(), "Sample");
    ASSERT_NE(TypeRegistry::Instance().FindAsset("Tuning"), nullptr);
    EXPECT_EQ(TypeRegistry::Instance().FindComponent("Nope"), nullptr);
}

}  // namespace
