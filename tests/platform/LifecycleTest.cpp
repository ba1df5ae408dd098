/*
 * Checks which component callbacks run, and in what order, as objects are created, batched,
 * switched on and off, moved and destroyed. Recorder components write lines such as "A.Awake" to a
 * journal, and comparing the whole list catches a wrong order as well as an extra or missing call.
 * Tests clear the journal between phases, so each list covers only the steps since the last clear.
 * Frames of 0.001f are too short for a fixed step, which keeps FixedUpdate out of the lists.
 * Turning Recorder::logUpdates off mutes the update lines, but the updates counter still goes up.
 */
#include "EngineFixture.h"
#include "Recorder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

class Lifecycle : public ::testing::Test, public EngineFixture {};

TEST_F(Lifecycle, CreationWakesEachComponentThenStartsBeforeFirstStep) {
    SceneObject* a = scene.CreateObject("A");
    a->AddComponent<Recorder>();
    // Outside a batch, adding the component to an active object runs Awake and OnEnable at once.
    // Start waits for the next frame.
    EXPECT_EQ(journal.lines, (Lines{"A.Awake", "A.OnEnable"}));
    journal.Clear();
    engine.Frame(0.02f);  // exactly one fixed step
    EXPECT_EQ(journal.lines, (Lines{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST_F(Lifecycle, BatchCreatesEveryObjectBeforeAnyAwakeAndNoStartBeforeAllWake) {
    engine.BeginActivationBatch();
    SceneObject* a = scene.CreateObject("A");
    a->AddComponent<Recorder>();
    SceneObject* b = scene.CreateObject("B", &a->transform());
    b->AddComponent<Recorder>();
    SceneObject* c = scene.CreateObject("C");
    // C is inactive before it gets its component, so the end of the batch passes over it and its
    // Awake waits for SetActive(true).
    c->SetActive(false);
    c->AddComponent<Recorder>();
    EXPECT_TRUE(journal.lines.empty());
    engine.EndActivationBatch();
    // Waking goes object by object: A gets both Awake and OnEnable before B gets Awake.
    EXPECT_EQ(journal.lines, (Lines{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
    journal.Clear();
    Recorder::logUpdates = false;
    engine.Frame(0.001f);  // no fixed step
    EXPECT_EQ(journal.lines, (Lines{"A.Start", "B.Start"}));
    journal.Clear();
    c->SetActive(true);  // dormant until first activated
    EXPECT_EQ(journal.lines, (Lines{"C.Awake", "C.OnEnable"}));
}

TEST_F(Lifecycle, DisabledComponentWakesButNeitherEnablesNorStartsUntilEnabled) {
    engine.BeginActivationBatch();
    SceneObject* a = scene.CreateObject("A");
    Recorder* r = a->AddComponent<Recorder>();
    // This must happen inside the batch. Without one, AddComponent would already have run
    // OnEnable.
    r->SetEnabled(false);
    engine.EndActivationBatch();
    Frames(3);
    EXPECT_EQ(journal.lines, (Lines{"A.Awake"}));
    EXPECT_EQ(r->updates, 0);
    journal.Clear();
    r->SetEnabled(true);
    Recorder::logUpdates = false;
    engine.Frame(0.001f);
    EXPECT_EQ(journal.lines, (Lines{"A.OnEnable", "A.Start"}));
    // Start and the first Update fall in the same frame, the first one after enabling.
    EXPECT_EQ(r->updates, 1);
}

TEST_F(Lifecycle, DeactivationDisablesTheTreeAndReactivationEnablesWithoutNewStart) {
    SceneObject* a = scene.CreateObject("A");
    a->AddComponent<Recorder>();
    SceneObject* b = scene.CreateObject("B", &a->transform());
    Recorder* rb = b->AddComponent<Recorder>();
    Recorder::logUpdates = false;
    engine.Frame(0.001f);
    journal.Clear();

    a->SetActive(false);
    // B's own flag stays on; only the combined state, which also depends on its ancestors, goes
    // off. That is why turning A back on is enough to enable B again.
    EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(journal.lines, (Lines{"A.OnDisable", "B.OnDisable"}));
    int before = rb->updates;
    Frames(2);
    EXPECT_EQ(rb->updates, before);

    journal.Clear();
    a->SetActive(true);
    engine.Frame(0.001f);
    // No Start here: both components had theirs in the frame before the deactivation, and it runs
    // once per component.
    EXPECT_EQ(journal.lines, (Lines{"A.OnEnable", "B.OnEnable"}));
    EXPECT_EQ(rb->updates, before + 1);
}

TEST_F(Lifecycle, DestroyIsDeferredToFrameEndThenDisablesAndDestroysChildrenToo) {
    struct Killer : Component {
        SUNDOWN_COMPONENT(Killer)
        SceneObject* victim = nullptr;
        void Update() override {
            if (victim) Engine::Current()->Destroy(victim);
            // Clearing the pointer makes this a single request and leaves no pointer to an object
            // that is gone after the frame.
            victim = nullptr;
        }
    };
    SceneObject* a = scene.CreateObject("A");
    a->AddComponent<Recorder>();
    SceneObject* b = scene.CreateObject("B", &a->transform());
    b->AddComponent<Recorder>();
    SceneObject* k = scene.CreateObject("K");
    k->AddComponent<Killer>()->victim = a;
    journal.Clear();
    engine.Frame(0.001f);
    // The victim still updates and late-updates in the frame it is destroyed.
    Lines expected{"A.Start",      "B.Start",     "A.Update",    "B.Update",    "A.LateUpdate",
                   "B.LateUpdate", "A.OnDisable", "B.OnDisable", "A.OnDestroy", "B.OnDestroy"};
    // The whole tree is disabled before the first OnDestroy, parent ahead of child in both passes.
    // Killer writes nothing to the journal, so K does not appear.
    EXPECT_EQ(journal.lines, expected);
    // Only K is left: B went with its parent although just A was passed to Destroy.
    EXPECT_EQ(scene.objects().size(), 1u);
    EXPECT_EQ(scene.Find("A"), nullptr);
}

// Tearing a scene down sweeps all its trees together: each component still disables and is
// destroyed once, children and their roots alike, and destroys queued for them are forgotten.
TEST_F(Lifecycle, DestroyAllTearsDownEveryRootOnceAndForgetsTheirQueuedDestroys) {
    struct Case {
        const char* name;
        int roots;
        bool queued;     // a Destroy of every other root is pending
        bool unstarted;  // created after the last frame: still waiting for Start
    };
    const Case cases[] = {
        {"one root", 1, false, false},
        {"many roots", 300, false, false},
        {"many roots with destroys queued", 300, true, false},
        {"many roots not started yet", 300, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene& s = engine.CreateScene(c.name, 5);
        std::vector<SceneObject*> roots;
        for (int i = 0; i < c.roots; ++i) {
            roots.push_back(s.CreateObject("R"));
            roots.back()->AddComponent<Recorder>();
            s.CreateObject("C", &roots.back()->transform())->AddComponent<Recorder>();
        }
        // Running a frame gets every component past Start. Skipping it leaves all 600 components
        // of the 300 trees waiting when the scene is torn down.
        if (!c.unstarted) engine.Frame(0.001f);
        // Takes indices 0, 2, up to 298, so 150 of 300 roots. No frame runs before DestroyAll, so
        // these requests are still pending then.
        if (c.queued)
            for (std::size_t i = 0; i < roots.size(); i += 2) engine.Destroy(roots[i]);
        journal.Clear();
        s.DestroyAll();
        EXPECT_TRUE(s.objects().empty());
        // Captures the journal by reference, so the calls after the last frame also count what
        // that frame added.
        const auto count = [&](const std::string& line) {
            return std::count(journal.lines.begin(), journal.lines.end(), line);
        };
        const long objects = c.roots;
        // With 300 roots and 150 queued destroys, handling the queued ones twice would give 450
        // lines instead of 300.
        EXPECT_EQ(count("R.OnDestroy"), objects);
        EXPECT_EQ(count("C.OnDestroy"), objects);
        EXPECT_EQ(count("R.OnDisable"), objects);
        engine.Frame(0.001f);  // nothing queued or waiting to start may point at what is gone
        EXPECT_EQ(count("R.Start") + count("C.Start"), 0);
        engine.UnloadScene(s);
    }
}

TEST_F(Lifecycle, DestroyingAComponentKeepsItsObject) {
    SceneObject* a = scene.CreateObject("A");
    Recorder* r = a->AddComponent<Recorder>();
    engine.Destroy(r);
    // Lookups skip the component as soon as it is passed to Destroy, while its removal from the
    // object waits for the end of the frame.
    EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);  // already gone for lookups
    engine.Frame(0.001f);
    // It still takes part in the frame it was destroyed in.
    EXPECT_EQ(journal.lines, (Lines{"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate",
                                    "A.OnDisable", "A.OnDestroy"}));
    EXPECT_TRUE(a->components().empty());
}

TEST_F(Lifecycle, ComponentAddedAtRunTimeStartsNextFrame) {
    struct Spawner : Component {
        SUNDOWN_COMPONENT(Spawner)
        bool done = false;
        void Update() override {
            // Without this guard the second frame would add another Recorder, and its Awake and
            // OnEnable would show up in the second list.
            if (done) return;
            done = true;
            gameObject().AddComponent<Recorder>();
        }
    };
    SceneObject* a = scene.CreateObject("A");
    a->AddComponent<Spawner>();
    Recorder::logUpdates = true;
    engine.Frame(0.001f);
    // Update lines are switched on, so the missing A.LateUpdate shows that the new component sits
    // out the rest of this frame.
    EXPECT_EQ(journal.lines, (Lines{"A.Awake", "A.OnEnable"}));
    journal.Clear();
    engine.Frame(0.001f);
    EXPECT_EQ(journal.lines, (Lines{"A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(Lifecycle, FindsComponentsOnObjectChildrenAndParents) {
    struct Other : Component {
        SUNDOWN_COMPONENT(Other)
    };
    SceneObject* root = scene.CreateObject("Root");
    SceneObject* mid = scene.CreateObject("Mid", &root->transform());
    SceneObject* leaf = scene.CreateObject("Leaf", &mid->transform());
    Other* onLeaf = leaf->AddComponent<Other>();
    Recorder* onRoot = root->AddComponent<Recorder>();
    EXPECT_EQ(root->GetComponentInChildren<Other>(), onLeaf);
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), onRoot);
    // GetComponent looks at the object itself only: Mid has no Other although its child does.
    EXPECT_EQ(mid->GetComponent<Other>(), nullptr);
    mid->SetActive(false);
    // Leaf's own flag is still on, but its inactive parent hides it from the search unless the
    // second form asks for inactive objects too.
    EXPECT_EQ(root->GetComponentInChildren<Other>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Other>(true), onLeaf);
    std::vector<Other*> all;
    root->GetComponentsInChildren(all, true);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(scene.Find("Root/Mid/Leaf"), leaf);
    EXPECT_EQ(leaf->Path(), "Root/Mid/Leaf");
}

TEST_F(Lifecycle, ReparentingUnderInactiveParentDisables) {
    SceneObject* off = scene.CreateObject("Off");
    off->SetActive(false);
    SceneObject* a = scene.CreateObject("A");
    a->AddComponent<Recorder>();
    journal.Clear();
    // A's own flag is not touched. The new parent is inactive, so the move alone takes A out of
    // the active hierarchy and disables its component.
    a->transform().SetParent(&off->transform());
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_EQ(journal.lines, (Lines{"A.OnDisable"}));
}

TEST_F(Lifecycle, ObjectKeptAcrossLoadsSurvivesItsSceneUnload) {
    SceneObject* keep = scene.CreateObject("Keep");
    keep->AddComponent<Recorder>();
    SceneObject* gone = scene.CreateObject("Gone");
    gone->AddComponent<Recorder>();
    engine.KeepAcrossLoads(*keep);
    journal.Clear();
    engine.UnloadScene(scene);
    EXPECT_EQ(journal.lines, (Lines{"Gone.OnDisable", "Gone.OnDestroy"}));
    // The same pointer is found again, so Keep was moved to the persistent scene, not copied, and
    // the unload sent it no callbacks.
    EXPECT_EQ(engine.PersistentScene().Find("Keep"), keep);
    EXPECT_EQ(&keep->scene(), &engine.PersistentScene());
}

}  // namespace
