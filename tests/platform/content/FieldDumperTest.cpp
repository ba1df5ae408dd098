/*
 * Checks the JSON that FieldDumper makes from a component's Describe. A small scene with a
 * ProbeMotor pointing at a child object is dumped twice: once with references followed, once with
 * a list of live things that leaves the child out. Number is checked on its own first, since float
 * fields depend on it for readable values.
 */
#include "platform/Engine.h"
#include "platform/content/BuildSettings.h"
#include "platform/content/ContentProbes.h"
#include "platform/content/FieldDumper.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

TEST(FieldDumper, FloatsAreWrittenInTheirShortestForm) {
    struct Case {
        float value;
        const char* text;
    };
    // Shortest means the fewest digits that read back as the same float: 0.1f is "0.1", not the
    // longer digits of its value as a double. A whole number keeps its ".0" and so stays a float
    // in the text.
    const Case cases[] = {{0.1f, "0.1"},     {2.5f, "2.5"},    {1.0f / 3.0f, "0.33333334"},
                          {-0.02f, "-0.02"}, {1e-7f, "1e-07"}, {3.0f, "3.0"}};
    for (const Case& c : cases) EXPECT_EQ(FieldDumper::Number(c.value).dump(), c.text) << c.value;
    // JSON has no way to write NaN, so it becomes null.
    EXPECT_TRUE(FieldDumper::Number(std::numeric_limits<float>::quiet_NaN()).is_null());
}

TEST(FieldDumper, WritesEveryDeclaredFieldWithReferencesAsPaths) {
    Engine engine;
    Scene& scene = engine.ActiveScene();
    SceneObject* rider = scene.CreateObject("Rider");
    // Made a child of Rider, hence the path "Rider/Body" in the dump.
    SceneObject* body = scene.CreateObject("Body", &rider->transform());
    auto* m = rider->AddComponent<ProbeMotor>();
    auto* t = body->AddComponent<ProbeTarget>();
    m->target = body;
    m->anchor = &body->transform();
    m->peer = t;
    m->mode = ProbeMode::Run;
    // Bits 8 and 3 are set, but the settings below name only layer 8, so the dump gives 3 as a
    // number and 8 as "Ground", lowest layer first.
    m->ground = LayerMask{(1u << 8) | (1u << 3)};
    m->records.resize(1);
    m->onFire.calls.push_back({body, "ProbeTarget", "HitBy", OperationArg{0.5f}, {}, {}, false});
    BuildSettings settings;
    ContentProblems problems;
    ASSERT_TRUE(settings.Parse(nlohmann::json::parse(R"({"scenes": ["A"], "layers": {"8": "Ground"}})"), "b",
                               problems));

    // The null second member means no list of live things, so references are followed as they are.
    // Whoever passes null must know that the targets still exist.
    FieldDumper::Context context{&settings, nullptr};
    json d = FieldDumper::Dump([m](Fields& f) { m->Describe(f); }, context);
    EXPECT_EQ(d["speed"], 2.5);
    EXPECT_EQ(d["mode"], "Run");
    EXPECT_EQ(d["ground"], json::parse(R"([3, "Ground"])"));
    EXPECT_EQ(d["target"], "Rider/Body");
    EXPECT_EQ(d["anchor"], "Rider/Body");
    EXPECT_EQ(d["peer"], json::parse(R"({"object": "Rider/Body", "type": "ProbeTarget"})"));
    EXPECT_TRUE(d["data"].is_null());
    EXPECT_EQ(d["records"], json::parse(R"([{"level": 0.5, "label": "r"}])"));
    EXPECT_EQ(d["onFire"],
              json::parse(
                  R"([{"target": "Rider/Body", "call": "HitBy", "component": "ProbeTarget", "arg": 0.5}])"));
    EXPECT_EQ(d["isBusy"], false);  // state
    EXPECT_EQ(d["Doubled"], 6);     // property
    // Operations are actions without a value, so they are left out of the dump.
    EXPECT_FALSE(d.contains("Fire"));

    // A reference to something gone is never followed.
    FieldDumper::Live live;
    // Body, its transform and its ProbeTarget are left out on purpose. They still exist, but
    // absence from these sets is what makes the dumper treat them as gone.
    live.objects.insert(rider);
    live.transforms.insert(&rider->transform());
    live.components.insert(m);
    FieldDumper::Context guarded{&settings, &live};
    json g = FieldDumper::Dump([m](Fields& f) { m->Describe(f); }, guarded);
    EXPECT_EQ(g["target"], "(destroyed)");
    EXPECT_EQ(g["anchor"], "(destroyed)");
    EXPECT_EQ(g["peer"], "(destroyed)");
}

}  // namespace
