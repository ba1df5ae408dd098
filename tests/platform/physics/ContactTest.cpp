#include "PhysicsFixture.h"
#include "platform/Engine.h"

namespace {

using Lines = std::vector<std::string>;
using Contact2D = PhysicsFixture;

// A component with no contact hooks.
class Quiet : public Component {
    SUNDOWN_COMPONENT(Quiet)
};

// Counts the lines starting with `prefix`.
std::size_t CountPrefix(const Journal& j, const std::string& prefix) {
    return static_cast<std::size_t>(std::count_if(
        j.lines.begin(), j.lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

TEST_F(Contact2D, TriggerEnterAndExitOnceEachForBothParties) {
    SceneObject* zone = Ground("Zone", {0, 0}, {2, 2});
    zone->GetComponent<BoxCollider2D>()->SetTrigger(true);
    zone->AddComponent<ContactRecorder>();
    SceneObject* ball = Object("Ball", {0, 4});
    ball->AddComponent<Rigidbody2D>();
    ball->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
    ball->AddComponent<ContactRecorder>();
    Steps(150);  // falls through the trigger and on
    EXPECT_EQ(journal.lines, (Lines{"Zone.TriggerEnter Ball", "Ball.TriggerEnter Zone",
                                    "Zone.TriggerExit Ball", "Ball.TriggerExit Zone"}));
    EXPECT_LT(ball->transform().position().y, -2);
}

TEST_F(Contact2D, CollisionEnterStayEachStepThenExit) {
    SceneObject* ground = Ground("Ground", {0, -0.5f}, {20, 1});
    ground->AddComponent<ContactRecorder>();
    SceneObject* crate = Crate("Crate", {0, 0.6f});
    ContactRecorder* rec = crate->AddComponent<ContactRecorder>();
    for (int i = 0; i < 50 && journal.lines.empty(); ++i) Steps(1);
    // Both parties, lower creation order first, and no stay in the step that began the contact.
    ASSERT_EQ(journal.lines, (Lines{"Ground.CollisionEnter Crate", "Crate.CollisionEnter Ground"}));
    journal.Clear();
    Steps(12);
    EXPECT_EQ(Count("Crate.CollisionStay Ground"), 12u);
    EXPECT_EQ(Count("Ground.CollisionStay Crate"), 12u);
    EXPECT_EQ(journal.lines.size(), 24u);
    // The enter reports the other party and where they touch, normal towards the receiver.
    const Collision2D& first = rec->collisions.front();
    EXPECT_EQ(&first.collider->gameObject(), ground);
    EXPECT_EQ(first.rigidbody, nullptr);
    EXPECT_EQ(first.transform, &ground->transform());
    EXPECT_EQ(first.ownRigidbody, &Body(crate));
    ASSERT_EQ(first.contactCount, 2);
    for (const ContactPoint2D& p : first.contacts()) {
        EXPECT_NEAR(p.point.y, 0, 0.02f);
        EXPECT_NEAR(p.normal.y, 1, 1e-4f);
    }
    journal.Clear();
    Body(crate).SetVelocity({0, 8});
    Steps(10);
    EXPECT_EQ(Count("Ground.CollisionExit Crate"), 1u);
    ASSERT_GE(journal.lines.size(), 2u);
    EXPECT_EQ(journal.lines.back(), "Crate.CollisionExit Ground");
}

TEST_F(Contact2D, RelativeVelocityAtFirstContactIsTheFallSpeed) {
    Ground("Ground", {0, -0.5f}, {20, 1});
    SceneObject* crate = Crate("Crate", {0, 3});
    ContactRecorder* rec = crate->AddComponent<ContactRecorder>();
    Vec2 before{};
    for (int i = 0; i < 100 && rec->collisions.empty(); ++i) {
        before = Body(crate).velocity();
        Steps(1);
    }
    ASSERT_FALSE(rec->collisions.empty());
    const Collision2D& c = rec->collisions.front();
    // Other (still ground) minus own (falling): the fall speed, upwards. Measured before the
    // solver stopped the crate, in the step that found the contact.
    // The contact may begin at the start of the step or, found by continuous collision, after the
    // step's gravity: either way the speed the crate had when it struck.
    EXPECT_GE(c.relativeVelocity.y, -before.y - 1e-4f);
    EXPECT_LE(c.relativeVelocity.y, -before.y + 9.81f * kStep + 1e-4f);
    EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 2.5f), 0.25f);  // dropped 2.5 m
    EXPECT_NEAR(c.relativeVelocity.x, 0, 1e-4f);
    EXPECT_GT(Body(crate).velocity().y, before.y * 0.5f);  // the solver has acted since
}

TEST_F(Contact2D, DeliveredToTheColliderObjectAndToItsBodyOnAnAncestor) {
    Ground("Ground", {0, -0.5f}, {20, 1});
    SceneObject* rider = Object("Rider", {0, 1});
    rider->AddComponent<Rigidbody2D>();
    rider->AddComponent<ContactRecorder>();
    SceneObject* feet = Object("Feet", {0, 0.6f}, rider);
    feet->AddComponent<BoxCollider2D>()->SetSize({1, 0.2f});
    ContactRecorder* feetRec = feet->AddComponent<ContactRecorder>();
    Steps(30);
    EXPECT_EQ(Count("Feet.CollisionEnter Ground"), 1u);
    EXPECT_EQ(Count("Rider.CollisionEnter Ground"), 1u);
    ASSERT_FALSE(feetRec->collisions.empty());
    EXPECT_EQ(feetRec->collisions.front().ownCollider, feet->GetComponent<BoxCollider2D>());
    EXPECT_EQ(feetRec->collisions.front().ownRigidbody, &Body(rider));
}

TEST_F(Contact2D, AStayListenerAddedMidContactHearsTheStays) {
    // Stays go only to pairs with a listener; one that arrives while the pair already touches is
    // picked up at the next step, wherever it sits.
    struct Case {
        const char* listener;
        const char* line;
    };
    const Case cases[] = {{"Rider", "Rider.CollisionStay Ground"},
                          {"Feet", "Feet.CollisionStay Ground"},
                          {"Ground", "Ground.CollisionStay Feet"}};
    for (const Case& c : cases) {
        scene.DestroyAll();  // the last case's pair ends with exits
        journal.Clear();
        SceneObject* ground = Ground("Ground", {0, -0.5f}, {20, 1});
        SceneObject* rider = Object("Rider", {0, 1});
        rider->AddComponent<Rigidbody2D>();
        SceneObject* feet = Object("Feet", {0, 0.6f}, rider);
        feet->AddComponent<BoxCollider2D>()->SetSize({1, 0.2f});
        Steps(20);
        ASSERT_EQ(world().TouchingPairCount(), 1u) << c.listener;
        SceneObject* listener = std::string(c.listener) == "Rider"  ? rider
                                : std::string(c.listener) == "Feet" ? feet
                                                                    : ground;
        listener->AddComponent<ContactRecorder>();
        for (int i = 0; i < 3; ++i) {
            Body(rider).WakeUp();  // sleeping pairs report no stays
            Steps(1);
        }
        EXPECT_EQ(Count(c.line), 3u) << c.listener;
        EXPECT_EQ(journal.lines.size(), 3u) << c.listener;
    }
}

TEST_F(Contact2D, TheOtherPartyIsReportedByItsBodysTransform) {
    SceneObject* ground = Ground("Ground", {0, -0.5f}, {20, 1});
    ContactRecorder* groundRec = ground->AddComponent<ContactRecorder>();
    SceneObject* horse = Object("Horse", {0, 1});
    horse->AddComponent<Rigidbody2D>();
    SceneObject* leg = Object("Leg", {0, 0.5f}, horse);
    leg->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
    Steps(30);
    ASSERT_FALSE(groundRec->collisions.empty());
    const Collision2D& c = groundRec->collisions.front();
    EXPECT_EQ(c.collider, leg->GetComponent<BoxCollider2D>());
    EXPECT_EQ(c.rigidbody, &Body(horse));
    EXPECT_EQ(c.transform, &horse->transform());
    EXPECT_EQ(c.gameObject, horse);
}

TEST_F(Contact2D, CollisionMatrixBlocksAPairAndReleasesItWhenChanged) {
    SceneObject* ground = Ground("Ground", {0, -0.5f}, {20, 1});
    ground->SetLayer(8);
    SceneObject* ghost = Crate("Ghost", {0, 0.5f});
    ghost->SetLayer(9);
    ghost->AddComponent<ContactRecorder>();
    SceneObject* solid = Crate("Solid", {3, 0.5f});
    solid->SetLayer(10);
    Layers::SetCollide(8, 9, false);
    EXPECT_FALSE(Layers::Collide(9, 8));
    Steps(25);
    EXPECT_LT(ghost->transform().position().y, -0.5f);  // fell through
    EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(CountPrefix(journal, "Ghost."), 0u);
    // Changing an object's layer re-filters its existing contacts.
    solid->SetLayer(9);
    Steps(25);
    EXPECT_LT(solid->transform().position().y, -0.5f);
}

TEST_F(Contact2D, DisablingAColliderEndsItsContactsWithExits) {
    Ground("Ground", {0, -0.5f}, {20, 1});
    SceneObject* crate = Crate("Crate", {0, 0.5f});
    crate->AddComponent<ContactRecorder>();
    Steps(5);
    ASSERT_EQ(Count("Crate.CollisionEnter Ground"), 1u);
    journal.Clear();
    crate->GetComponent<BoxCollider2D>()->SetEnabled(false);
    EXPECT_EQ(journal.lines, (Lines{"Crate.CollisionExit Ground"}));  // at once
    Steps(3);
    EXPECT_EQ(CountPrefix(journal, "Crate.CollisionStay"), 0u);
    // Back on, it starts over.
    crate->GetComponent<BoxCollider2D>()->SetEnabled(true);
    Body(crate).SetVelocity({0, 0});
    crate->transform().SetPosition({0, 0.6f, 0});
    Steps(15);
    EXPECT_EQ(Count("Crate.CollisionEnter Ground"), 1u);
    // Deactivating the object does the same.
    journal.Clear();
    SceneObject* watcher = Ground("Watcher", {0, 3}, {1, 1});
    watcher->AddComponent<ContactRecorder>();
    SceneObject* ball = Crate("Ball", {0, 3.8f}, {0.5f, 0.5f});
    Steps(15);
    ASSERT_EQ(Count("Watcher.CollisionEnter Ball"), 1u);
    ball->SetActive(false);
    EXPECT_EQ(Count("Watcher.CollisionExit Ball"), 1u);
}

// Switches its own trigger off on the first touch, as a pickup does.
class Pickup : public Component {
    SUNDOWN_COMPONENT(Pickup)
public:
    void OnTriggerEnter2D(Collider2D&) override {
        ++picked;
        gameObject().GetComponent<BoxCollider2D>()->SetEnabled(false);
    }
    int picked = 0;
};

TEST_F(Contact2D, AColliderSwitchedOffInsideItsOwnEnterStillLetsTheOtherSideKnow) {
    SceneObject* pickup = Ground("Pickup", {0, 0}, {1, 1});
    pickup->GetComponent<BoxCollider2D>()->SetTrigger(true);
    Pickup* p = pickup->AddComponent<Pickup>();
    pickup->AddComponent<ContactRecorder>();
    SceneObject* rider = Crate("Rider", {0, 1.2f}, {0.5f, 0.5f});
    rider->AddComponent<ContactRecorder>();
    Steps(60);
    EXPECT_EQ(p->picked, 1);
    EXPECT_EQ(Count("Rider.TriggerEnter Pickup"), 1u);
    EXPECT_EQ(Count("Rider.TriggerExit Pickup"), 1u);
    EXPECT_EQ(Count("Pickup.TriggerEnter Rider"), 1u);
    EXPECT_LT(rider->transform().position().y, -1);  // nothing there any more
}

// Turns its body kinematic on the first solid contact and embeds, as an arrow does.
class Embed : public Component {
    SUNDOWN_COMPONENT(Embed)
public:
    void OnCollisionEnter2D(const Collision2D& c) override {
        ++hits;
        Rigidbody2D* rb = gameObject().GetComponent<Rigidbody2D>();
        rb->SetVelocity({0, 0});
        rb->SetKinematic(true);
        transform().SetParent(c.transform);
    }
    int hits = 0;
};

TEST_F(Contact2D, TurningKinematicInsideEnterKeepsTheContactGoing) {
    // Changing the body type drops Box2D's contacts; the ones still touching must carry on
    // without a second enter or a spurious exit.
    SceneObject* target = Crate("Target", {0, 0});
    Body(target).SetGravityScale(0);
    Body(target).SetMass(1e6f);  // barely moves when struck
    target->AddComponent<ContactRecorder>();
    SceneObject* arrow = Crate("Arrow", {-2, 0}, {0.4f, 0.1f});
    Body(arrow).SetGravityScale(0);
    Body(arrow).SetVelocity({10, 0});
    Embed* embed = arrow->AddComponent<Embed>();
    Steps(30);
    EXPECT_EQ(embed->hits, 1);
    EXPECT_EQ(Count("Target.CollisionEnter Arrow"), 1u);
    EXPECT_EQ(Count("Target.CollisionExit Arrow"), 0u);
    EXPECT_GT(Count("Target.CollisionStay Arrow"), 20u);
    EXPECT_EQ(arrow->transform().parent(), &target->transform());
    EXPECT_TRUE(Body(arrow).isKinematic());
}

TEST_F(Contact2D, DestroyingAnObjectMidContactIsSafeAndEndsTheContact) {
    Ground("Ground", {0, -0.5f}, {20, 1});
    SceneObject* watcher = Ground("Watcher", {5, -0.5f}, {2, 1});
    watcher->AddComponent<ContactRecorder>();
    SceneObject* a = Crate("A", {0, 0.5f});
    a->AddComponent<ContactRecorder>();
    SceneObject* b = Crate("B", {5, 0.5f});
    SceneObject* child = Object("Child", {5, 1.5f}, b);
    child->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
    Steps(10);
    ASSERT_EQ(Count("Watcher.CollisionEnter B"), 1u);
    journal.Clear();
    engine.Destroy(a);
    engine.Destroy(b);
    Steps(1);
    EXPECT_EQ(Count("Watcher.CollisionExit B"), 1u);
    EXPECT_EQ(world().BodyCount(), 0u);
    EXPECT_EQ(world().TouchingPairCount(), 0u);
    Steps(5);
    // Destroying the whole scene with live contacts is safe too.
    Crate("C", {0, 0.5f})->AddComponent<ContactRecorder>();
    Steps(5);
    engine.UnloadScene(scene);
}

TEST_F(Contact2D, ListenersAreFoundWhicheverComponentsGoOrCome) {
    // Notifications find an object's listeners by the hooks kept beside its components, which must
    // follow the list when a component before, between or after the listeners goes, or one comes.
    struct Case {
        const char* change;
        int quietGoes;  // which of the three quiet components is destroyed; -1: a recorder is added
        std::size_t listeners;
    };
    const Case cases[] = {{"first quiet goes", 0, 2},
                          {"middle quiet goes", 1, 2},
                          {"last quiet goes", 2, 2},
                          {"a recorder comes", -1, 3}};
    for (const Case& c : cases) {
        scene.DestroyAll();
        Ground("Ground", {0, -0.5f}, {20, 1});
        SceneObject* crate = Crate("Crate", {0, 0.6f});
        Quiet* quiet[3];
        quiet[0] = crate->AddComponent<Quiet>();
        crate->AddComponent<ContactRecorder>();
        quiet[1] = crate->AddComponent<Quiet>();
        crate->AddComponent<ContactRecorder>();
        quiet[2] = crate->AddComponent<Quiet>();
        Steps(10);
        ASSERT_EQ(world().TouchingPairCount(), 1u) << c.change;
        if (c.quietGoes >= 0) engine.Destroy(quiet[c.quietGoes]);
        else crate->AddComponent<ContactRecorder>();
        Steps(1);
        journal.Clear();
        Steps(3);
        EXPECT_EQ(Count("Crate.CollisionStay Ground"), 3 * c.listeners) << c.change;
    }
}

TEST_F(Contact2D, ChainTerrainReportsOneCollisionPerColliderPair) {
    SceneObject* terrain = Object("Terrain", {0, 0});
    std::vector<Vec2> points;
    for (int i = -10; i <= 10; ++i) points.push_back({static_cast<float>(i) * 0.25f, 0});
    terrain->AddComponent<EdgeCollider2D>()->SetPoints(points);
    SceneObject* crate = Crate("Crate", {0.1f, 1});  // spans several segments
    crate->AddComponent<ContactRecorder>();
    Steps(60);
    EXPECT_EQ(Count("Crate.CollisionEnter Terrain"), 1u);
    EXPECT_EQ(Count("Crate.CollisionExit Terrain"), 0u);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
    EXPECT_EQ(world().TouchingPairCount(), 1u);
}

}  // namespace
