/*
 * Checks how JSON content on disk becomes live scene objects: immediate scene loads, template
 * copies, shared data assets, authored events and the layer settings of the build. SetUp writes a
 * small content tree but does not open it, so a test can first replace a file; Open() then has to
 * come before the scene manager is used. Results are read back through Find, GetComponent, the
 * library and the captured log. Scene files are read when a load asks for them, so one rewritten
 * after Open() still counts.
 */
#include "platform/content/ContentFixture.h"
#include "platform/content/ContentProbes.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/physics/Layers.h"

#include <gtest/gtest.h>

namespace {

class SceneLoad : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        content.WriteBuild();
        content.Write("scenes/Boot.json", R"({"objects": []})");
        // Shared names the Arrow template in spawn, and Arrow's motor names Shared in data. The
        // two refer to each other, so neither can be resolved completely before the other is
        // known.
        content.Write("assets/Shared.json",
                      R"({"type": "ProbeData", "fields": {"speed": 7, "spawn": "Arrow"}})");
        // The root sits at (1, 0) so that a test can tell a copy that kept the template's position
        // from one that was given a new one. References here are bare ids such as "tip"; Level1
        // writes the same kinds out as objects with a key.
        content.Write("templates/Arrow.json", R"({"objects": [
            {"id": "root", "name": "Arrow", "layer": "Player", "transform": {"position": [1, 0]},
             "components": [{"type": "ProbeMotor", "fields": {"target": "tip", "anchor": "root",
                                                              "peer": "tip", "data": "Shared"}}],
             "children": [{"id": "tip", "name": "Tip", "transform": {"position": [0.5, 0]},
                           "components": [{"type": "ProbeTarget"}]}]}]})");
        // Body is nested under children while Flag joins through its parent id, yet both end up
        // below Rider. Rider's references point forward, to objects that come later in the file.
        // Plain leaves its fields out, apart from a null target, for the test of the defaults.
        content.Write("scenes/Level1.json", R"({"objects": [
            {"id": "rider", "name": "Rider", "tag": "Player", "layer": "Player",
             "transform": {"position": [2, 3, 1], "rotation": 90, "scale": [2, 2]},
             "components": [{"type": "ProbeMotor", "fields": {
                "speed": 4.5, "flag": false, "label": "hi", "offset": [3, 4], "point": [1, 2],
                "tint": "#FF8000", "ground": ["Ground", "Player"], "mode": "Fly",
                "target": {"object": "body"}, "anchor": {"transform": "body"},
                "peer": {"component": "body", "type": "ProbeTarget"}, "data": {"asset": "Shared"},
                "spawn": {"template": "Arrow"}, "single": {"level": 2},
                "records": [{"label": "a"}, {"level": 3}], "weights": [5],
                "onFire": [{"target": "body", "component": "ProbeTarget", "call": "HitBy", "arg": 2},
                           {"target": "flag", "call": "SetActive", "arg": false}]}}],
             "children": [{"id": "body", "name": "Body", "components": [{"type": "ProbeTarget"}]}]},
            {"id": "flag", "name": "Flag", "parent": "rider", "active": false,
             "components": [{"type": "ProbeTarget", "enabled": false}]},
            {"id": "arrow", "template": "Arrow", "name": "Quiver", "transform": {"position": [9, 9]}},
            {"id": "plain", "name": "Plain", "components": [{"type": "ProbeMotor", "fields": {"target": null}}]}
        ]})");
        // Other has no id, which is fine as long as nothing refers to it.
        content.Write("scenes/Level2.json", R"({"objects": [
            {"name": "Other", "components": [{"type": "ProbeMotor", "fields": {"data": "Shared"}}]}]})");
    }
};

TEST_F(SceneLoad, BuildsTheDeclaredObjectsWithTheirFields) {
    content.Write("scenes/Level1.json", R"({"objects": [
        {"id": "rider", "name": "Rider", "tag": "Player", "layer": "Player",
         "transform": {"position": [2, 3, 1], "rotation": 90, "scale": [2, 2]},
         "components": [{"type": "ProbeMotor", "fields": {
            "speed": 4.5, "flag": false, "label": "hi", "offset": [3, 4], "point": [1, 2],
            "tint": "#FF8000", "ground": ["Ground", "Player", 20], "mode": "Fly", "count": 6.0,
            "target": {"object": "body"}, "anchor": {"transform": "body"},
            "peer": {"component": "body", "type": "ProbeTarget"}, "data": {"asset": "Shared"},
            "spawn": {"template": "Arrow"}, "single": {"level": 2},
            "records": [{"label": "a"}, {"level": 3}], "weights": [5]}}],
         "children": [{"id": "body", "name": "Body", "components": [{"type": "ProbeTarget"}]}]},
        {"id": "flag", "name": "Flag", "parent": "rider", "active": false,
         "components": [{"type": "ProbeTarget", "enabled": false}]}]})");
    Open();
    ASSERT_TRUE(scenes().LoadSceneNow("Level1")) << Logged();
    SceneObject* rider = Find("Rider");
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(rider->tag(), "Player");
    EXPECT_EQ(rider->layer(), 9);
    EXPECT_EQ(rider->transform().localPosition(), Vec3(2, 3, 1));
    EXPECT_EQ(rider->transform().localRotation(), 90);
    // A scale of two numbers leaves z at 1, whereas the two-number point checked below leaves it
    // at 0.
    EXPECT_EQ(rider->transform().localScale(), Vec3(2, 2, 1));
    auto* m = rider->GetComponent<ProbeMotor>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->speed, 4.5f);
    // The file says 6.0: a number without a fractional part is accepted for an integer field,
    // while 1.5 is refused (see ValidatorTest.cpp).
    EXPECT_EQ(m->count, 6);
    EXPECT_FALSE(m->flag);
    EXPECT_EQ(m->label, "hi");
    EXPECT_EQ(m->offset, Vec2(3, 4));
    EXPECT_EQ(m->point, Vec3(1, 2, 0));
    // Two hex digits make a channel: FF is 255 and gives 1, 80 is 128 and gives 128/255, 00 gives
    // 0, and alpha is 1 when left out. The outer parentheses keep the macro from splitting its
    // arguments at the commas.
    EXPECT_EQ(m->tint, (Color{1, 128 / 255.0f, 0, 1}));
    // A mask sets one bit per listed layer, given by name or by number. Ground is 8, Player is 9
    // and 20 is taken as it stands, so the value is 256 + 512 + 1048576 = 1049344.
    EXPECT_EQ(m->ground.value, (1u << 8) | (1u << 9) | (1u << 20));
    EXPECT_EQ(m->mode, ProbeMode::Fly);
    SceneObject* body = Find("Rider/Body");
    ASSERT_NE(body, nullptr);
    // Target, anchor and peer all name the id body; the kind of the field decides whether the
    // object, its transform or its component is stored.
    EXPECT_EQ(m->target, body);
    EXPECT_EQ(m->anchor, &body->transform());
    EXPECT_EQ(m->peer, body->GetComponent<ProbeTarget>());
    EXPECT_EQ(m->data, library.FindAsset("Shared"));
    EXPECT_EQ(m->spawn, library.FindTemplate("Arrow"));
    EXPECT_EQ(m->single.level, 2);
    EXPECT_EQ(m->single.label, "r");  // absent in the record: its default
    ASSERT_EQ(m->records.size(), 2u);
    EXPECT_EQ(m->records[0].label, "a");
    EXPECT_EQ(m->records[0].level, 0.5f);
    EXPECT_EQ(m->records[1].level, 3);
    EXPECT_EQ(m->weights, std::vector<float>{5});

    SceneObject* flag = Find("Rider/Flag");  // parented by id
    ASSERT_NE(flag, nullptr);
    EXPECT_FALSE(flag->activeSelf());
    EXPECT_FALSE(flag->GetComponent<ProbeTarget>()->enabled());
    EXPECT_TRUE(log.Lines().empty());
}

// The expected values come from a newly constructed ProbeMotor, so a changed default in the class
// does not break this test. The explicit null for target must load as nullptr and not be reported
// as a dangling reference.
TEST_F(SceneLoad, AFieldLeftOutKeepsItsDefault) {
    Open();
    ASSERT_TRUE(scenes().LoadSceneNow("Level1")) << Logged();
    auto* plain = Find("Plain")->GetComponent<ProbeMotor>();
    const ProbeMotor defaults;
    EXPECT_EQ(plain->speed, defaults.speed);
    EXPECT_EQ(plain->count, defaults.count);
    EXPECT_EQ(plain->label, defaults.label);
    EXPECT_EQ(plain->offset, defaults.offset);
    EXPECT_EQ(plain->ground, defaults.ground);
    EXPECT_EQ(plain->weights, defaults.weights);
    EXPECT_EQ(plain->target, nullptr);
}

TEST_F(SceneLoad, AuthoredEventsCallTheBoundOperations) {
    Open();
    ASSERT_TRUE(scenes().LoadSceneNow("Level1")) << Logged();
    content.Write("scenes/Level1.json", "broken now: the loaded scene must not depend on the file");
    auto* m = Find("Rider")->GetComponent<ProbeMotor>();
    auto* body = Find("Rider/Body")->GetComponent<ProbeTarget>();
    SceneObject* flag = Find("Rider/Flag");
    // Flag is authored inactive. Without switching it on first, the event's SetActive(false) would
    // change nothing and prove nothing.
    flag->SetActive(true);
    ASSERT_EQ(m->onFire.calls.size(), 2u);
    m->onFire.Invoke();
    EXPECT_EQ(body->hits, 1);
    EXPECT_EQ(body->last, 2.0f);  // an int argument reaches a float operation as a number
    EXPECT_FALSE(flag->activeSelf());

    // Receivers destroyed since loading are skipped, not called through a dangling pointer.
    engine.Destroy(body);
    engine.Destroy(flag);
    // The zero-length frame lets the engine finish both destructions before the event fires again.
    // Neither body nor flag may be read from here on, so the test asks no more than that the
    // second Invoke returns.
    engine.Frame(0);
    m->onFire.Invoke();
}

// Loading Level2 drops the objects of Level1 but not the assets they used. The pointer taken from
// Rider's motor stays valid, and the 5 written through it is still there when Other's motor
// reaches the asset.
TEST_F(SceneLoad, ReferencesReachTheSameSharedAssetInEveryScene) {
    Open();
    ASSERT_TRUE(scenes().LoadSceneNow("Level1")) << Logged();
    const ProbeData* first = Find("Rider")->GetComponent<ProbeMotor>()->data;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->speed, 7);
    EXPECT_EQ(first->spawn, library.FindTemplate("Arrow"));
    const_cast<ProbeData*>(first)->uses = 5;  // run-time state in the asset

    ASSERT_TRUE(scenes().LoadSceneNow("Level2")) << Logged();
    EXPECT_EQ(Find("Rider"), nullptr);
    const ProbeData* second = Find("Other")->GetComponent<ProbeMotor>()->data;
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->uses, 5);
}

TEST_F(SceneLoad, ATemplateCopyIsANewTreeWithItsOwnReferences) {
    Open();
    ASSERT_TRUE(scenes().LoadSceneNow("Level2")) << Logged();
    const ObjectTemplate* arrow = library.FindTemplate("Arrow");
    ASSERT_NE(arrow, nullptr);
    // The position and angle passed here replace the root's own, so this copy lands at (5, 6) and
    // not at the template's (1, 0).
    SceneObject* a = scenes().Instantiate(arrow, Vec3(5, 6, 0), 30);
    SceneObject* b = scenes().Instantiate(arrow, Vec3(-1, 0, 0), 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name, "Arrow");
    EXPECT_EQ(a->layer(), 9);
    EXPECT_EQ(a->transform().position(), Vec3(5, 6, 0));
    EXPECT_FLOAT_EQ(a->transform().rotation(), 30);
    // A missing child comes back as null, so the result is tested before gameObject() is called on
    // it; the assertions below then report the failure instead of the run crashing.
    SceneObject* tipA = a->transform().Find("Tip") ? &a->transform().Find("Tip")->gameObject() : nullptr;
    SceneObject* tipB = b->transform().Find("Tip") ? &b->transform().Find("Tip")->gameObject() : nullptr;
    ASSERT_NE(tipA, nullptr);
    ASSERT_NE(tipB, nullptr);
    EXPECT_NE(tipA, tipB);
    auto* ma = a->GetComponent<ProbeMotor>();
    auto* mb = b->GetComponent<ProbeMotor>();
    EXPECT_EQ(ma->target, tipA);
    EXPECT_EQ(mb->target, tipB);
    EXPECT_EQ(ma->anchor, &a->transform());
    EXPECT_EQ(ma->peer, tipA->GetComponent<ProbeTarget>());
    EXPECT_EQ(ma->data, mb->data);  // assets are shared, not copied

    // Under a parent, keeping the template's local transform.
    SceneObject* mount = engine.ActiveScene().CreateObject("Mount");
    // With the mount at x = 10 and the template's root at x = 1, the copy keeps 1 as its local x
    // and gets 10 + 1 = 11 in the world.
    mount->transform().SetPosition({10, 0, 0});
    SceneObject* c = scenes().Instantiate(arrow, &mount->transform());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parent(), mount);
    EXPECT_EQ(c->transform().localPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(c->transform().position(), Vec3(11, 0, 0));
    EXPECT_EQ(scenes().Instantiate(nullptr, Vec3{}, 0), nullptr);
    // The one error belongs to the null template. The count covers the whole test, so it also
    // shows that the three real copies logged none.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(SceneLoad, ATemplateInstanceInASceneIsExpandedInPlace) {
    Open();
    ASSERT_TRUE(scenes().LoadSceneNow("Level1")) << Logged();
    SceneObject* quiver = Find("Quiver");
    ASSERT_NE(quiver, nullptr);
    EXPECT_EQ(quiver->transform().position(), Vec3(9, 9, 0));
    SceneObject* tip = Find("Quiver/Tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(quiver->GetComponent<ProbeMotor>()->target, tip);
}

// Levels share one kit of objects and change a few things in their copy of it; the template and
// other copies stay as they are.
TEST_F(SceneLoad, AnInstanceChangesItsOwnCopyOnly) {
    // An override finds its object by the id inside the template, not by name. Without a component
    // it changes the object itself, here its active flag and transform; with one it changes the
    // listed fields. A write that reached the template could show in Plain or in the copy made at
    // the end.
    content.Write("scenes/Level1.json", R"({"objects": [
        {"id": "changed", "template": "Arrow", "name": "Changed", "overrides": [
            {"object": "tip", "active": false, "transform": {"position": [2, 0.5]}},
            {"object": "root", "component": "ProbeMotor", "fields": {"speed": 9, "label": "kit"}}]},
        {"id": "plain", "template": "Arrow", "name": "Plain"}]})");
    Open();
    ASSERT_TRUE(scenes().LoadSceneNow("Level1")) << Logged();
    SceneObject* changed = Find("Changed");
    SceneObject* tip = Find("Changed/Tip");
    ASSERT_NE(changed, nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->activeSelf());
    EXPECT_EQ(tip->transform().localPosition(), Vec3(2, 0.5f, 0));
    auto* m = changed->GetComponent<ProbeMotor>();
    EXPECT_EQ(m->speed, 9);
    EXPECT_EQ(m->label, "kit");
    EXPECT_EQ(m->target, tip);  // the fields not changed keep the template's values
    EXPECT_EQ(m->data, library.FindAsset("Shared"));
    auto* plain = Find("Plain")->GetComponent<ProbeMotor>();
    EXPECT_EQ(plain->speed, ProbeMotor{}.speed);
    EXPECT_TRUE(Find("Plain/Tip")->activeSelf());
    EXPECT_EQ(Find("Plain/Tip")->transform().localPosition(), Vec3(0.5f, 0, 0));
    const ObjectTemplate* arrow = library.FindTemplate("Arrow");
    SceneObject* copy = scenes().Instantiate(arrow, Vec3{}, 0);
    EXPECT_EQ(copy->GetComponent<ProbeMotor>()->speed, ProbeMotor{}.speed);
}

TEST_F(SceneLoad, EveryObjectExistsWithItsFieldsBeforeTheFirstAwakeAndStartsWaitForTheNextFrame) {
    // A and B name each other, so A's partner stands further down the file. If objects were woken
    // while the file was still being built, A's Awake could not see B.
    content.Write("scenes/Level1.json", R"({"objects": [
        {"id": "a", "name": "A", "components": [{"type": "ProbeJournal", "fields": {"partner": "b"}}]},
        {"id": "b", "name": "B", "components": [{"type": "ProbeJournal", "fields": {"partner": "a"}}]}]})");
    Open();
    ProbeJournal::Lines().clear();
    ASSERT_TRUE(scenes().LoadSceneNow("Level1")) << Logged();
    EXPECT_EQ(ProbeJournal::Lines(),
              (std::vector<std::string>{"Awake A sees B", "OnEnable A", "Awake B sees A", "OnEnable B"}));
    engine.Frame(1 / 60.0f);
    // The load wrote four lines, so index 4 is the first line of the frame, and two new lines
    // bring the count to six.
    EXPECT_EQ(ProbeJournal::Lines().size(), 6u);
    EXPECT_EQ(ProbeJournal::Lines()[4], "Start A");
    ProbeJournal::Lines().clear();
}

TEST_F(SceneLoad, ABrokenSceneIsRefusedWholeAndTheCurrentSceneStays) {
    Open();
    ASSERT_TRUE(scenes().LoadSceneNow("Level2")) << Logged();
    // The first object is sound and the second is not. If objects were created while the file was
    // being checked, Fine would already exist by the time Bad is refused.
    content.Write("scenes/Level1.json", R"({"objects": [
        {"name": "Fine", "components": [{"type": "ProbeTarget"}]},
        {"name": "Bad", "components": [{"type": "ProbeMotor", "fields": {"speed": "fast"}}]}]})");
    ContentProblems problems;
    EXPECT_FALSE(scenes().LoadSceneNow("Level1", &problems));
    ASSERT_EQ(problems.Count(), 1u);
    EXPECT_EQ(scenes().ActiveSceneName(), "Level2");
    EXPECT_NE(Find("Other"), nullptr);
    EXPECT_EQ(Find("Fine"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_NE(log.Lines().back().message.find("Bad: ProbeMotor.speed"), std::string::npos);
}

TEST_F(SceneLoad, BuildIndexAndFindingComponentsAcrossScenes) {
    content.Write("scenes/Extra.json", R"({"objects": [
        {"name": "Off", "active": false, "components": [{"type": "ProbeTarget"}]},
        {"name": "On", "components": [{"type": "ProbeTarget"}]}]})");
    Open();
    // The build order is Boot, Level1, Level2, so index 2 is Level2 and 3 is one past the end.
    EXPECT_EQ(scenes().sceneCountInBuildSettings(), 3);
    EXPECT_EQ(scenes().ActiveSceneBuildIndex(), -1);  // nothing loaded yet
    ASSERT_TRUE(scenes().LoadSceneNow(2)) << Logged();
    EXPECT_EQ(scenes().ActiveSceneBuildIndex(), 2);
    EXPECT_EQ(scenes().ActiveSceneName(), "Level2");
    ASSERT_TRUE(scenes().LoadSceneNow("Extra")) << Logged();  // a file outside the build order
    EXPECT_EQ(scenes().ActiveSceneBuildIndex(), -1);
    // Off is declared first but is inactive, so the search must pass over it. The null for
    // ProbeMotor shows that components of the replaced Level2 are no longer found.
    EXPECT_EQ(scenes().FindObjectOfType<ProbeTarget>(), Find("On")->GetComponent<ProbeTarget>());
    EXPECT_EQ(scenes().FindObjectOfType<ProbeMotor>(), nullptr);

    EXPECT_FALSE(scenes().LoadSceneNow(3));
    EXPECT_FALSE(scenes().LoadSceneNow("Nowhere"));
    EXPECT_FALSE(scenes().LoadSceneNow("../build"));  // names never leave scenes/
    EXPECT_EQ(scenes().ActiveSceneName(), "Extra");
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
}

}  // namespace

namespace {

// Layer names and the collision matrix are looked up on Layers, not on the engine, so they could
// outlast the content that set them. SetContent(nullptr) has to put both back: Ground loses its
// number and layer 9 collides with itself again.
TEST_F(SceneLoad, BuildSettingsReachPhysicsAndGoBackWithTheSceneManager) {
    Open();
    EXPECT_EQ(Layers::NameToLayer("Ground"), 8);
    EXPECT_FALSE(Layers::Collide(9, 9));  // "Player" ignores "Player" in this build.json
    EXPECT_TRUE(Layers::Collide(8, 9));
    engine.Module<SceneManager>().SetContent(nullptr);
    EXPECT_EQ(Layers::NameToLayer("Ground"), -1);
    EXPECT_TRUE(Layers::Collide(9, 9));
}

}  // namespace
