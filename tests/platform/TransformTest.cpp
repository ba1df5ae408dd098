/*
 * Checks that world poses derived from local ones are right, first with worked numbers and then
 * bit for bit against a plain recomputation. FreshPoint, FreshRotation and FreshScale walk the
 * parent chain from the local values, and ExpectFresh compares the transform's reads with them.
 * The cached-pose tests share one order: read everything so that kept values are filled, change
 * something up the chain, then read again and compare. Versions and watch lists are checked
 * alongside, since they are how others learn of a change. The last test repeats an aim and uses
 * the version to tell a skipped write from a real one.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <ostream>

namespace {

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class Transforms : public ::testing::Test, public EngineFixture {};

TEST_F(Transforms, WorldValuesFollowTheParentChain) {
    SceneObject* p = scene.CreateObject("P");
    p->transform().SetLocalPosition({10, 0, 0});
    p->transform().SetLocalRotation(90);
    p->transform().SetLocalScale({2, 2, 1});
    SceneObject* c = scene.CreateObject("C", &p->transform());
    c->transform().SetLocalPosition({1, 0, 0});
    c->transform().SetLocalRotation(45);
    // Scale, then turn, then move: (1, 0) becomes (2, 0) by the parent's scale, (0, 2) by its 90
    // degrees and (10, 2) by its position. The rotations add up, 90 + 45 = 135.
    ExpectNear(c->transform().position(), {10, 2, 0});
    EXPECT_NEAR(c->transform().rotation(), 135, 1e-4f);
    ExpectNear(c->transform().lossyScale(), {2, 2, 1});

    c->transform().SetPosition({7, 5, 0});
    ExpectNear(c->transform().position(), {7, 5, 0});
    // The same steps undone in reverse: (7, 5) minus (10, 0) is (-3, 5), turned back by 90 degrees
    // is (5, 3), halved is (2.5, 1.5).
    ExpectNear(c->transform().localPosition(), {2.5f, 1.5f, 0});
    c->transform().SetRotation(0);
    EXPECT_NEAR(c->transform().localRotation(), -90, 1e-4f);
}

TEST_F(Transforms, ReparentingKeepsWorldPoseOrLocalWhenAsked) {
    SceneObject* p = scene.CreateObject("P");
    p->transform().SetLocalPosition({3, 4, 0});
    p->transform().SetLocalRotation(30);
    SceneObject* c = scene.CreateObject("C");
    c->transform().SetLocalPosition({1, 1, 0});
    // Without a second argument the world pose is kept and the local one changes; false keeps the
    // local pose and lets the world pose follow.
    c->transform().SetParent(&p->transform());
    ExpectNear(c->transform().position(), {1, 1, 0});
    EXPECT_NEAR(c->transform().rotation(), 0, 1e-4f);
    c->transform().SetParent(nullptr, false);
    ExpectNear(c->transform().position(), c->transform().localPosition());

    // A cycle is refused.
    LogCapture log;
    p->transform().SetParent(&c->transform());
    // Only this call would close a loop, as p is already under c. The calls around it are legal,
    // the last repeating the parent p has, which is why exactly one error is expected.
    c->transform().SetParent(&p->transform());
    p->transform().SetParent(&c->transform());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(Transforms, SettingADirectionTurnsTheZAngleAndZeroLeavesIt) {
    struct Case {
        Vec2 dir;
        bool up;
        // The up axis lies 90 degrees ahead of right, so for up the expected angle is the
        // direction's own minus 90: (1, 0) at 0 gives -90, and (-1, 0) at 180 gives 90.
        float expected;
    };
    const Case cases[] = {
        {{0, 1}, false, 90}, {{-1, 0}, false, 180}, {{1, 1}, false, 45},
        {{1, 0}, true, -90}, {{0, -1}, true, 180},  {{-1, 0}, true, 0 + 90},
    };
    for (const Case& c : cases) {
        SceneObject* o = scene.CreateObject("O");
        o->transform().SetRotation(12);
        if (c.up) o->transform().SetUp(c.dir);
        else o->transform().SetRight(c.dir);
        float r = o->transform().rotation();
        // Compared as the shortest turn between two angles, since 180 and -180 are the same
        // heading.
        EXPECT_NEAR(Mathf::DeltaAngle(r, c.expected), 0, 1e-3f) << c.dir.x << "," << c.dir.y;
        Vec2 axis = c.up ? o->transform().up() : o->transform().right();
        Vec2 want = c.dir.Normalized();
        EXPECT_NEAR(axis.x, want.x, 1e-4f);
        EXPECT_NEAR(axis.y, want.y, 1e-4f);
        o->transform().SetUp({0, 0});
        o->transform().SetRight({0, 0});
        EXPECT_NEAR(o->transform().rotation(), r, 1e-5f);
    }
}

TEST_F(Transforms, InverseTransformPointUndoesTransformPoint) {
    SceneObject* p = scene.CreateObject("P");
    p->transform().SetLocalPosition({-2, 5, 1});
    p->transform().SetLocalRotation(-70);
    p->transform().SetLocalScale({-1, 3, 1});
    for (Vec3 v : {Vec3{0, 0, 0}, Vec3{1, 2, 0}, Vec3{-3.5f, 0.25f, 2}}) {
        ExpectNear(p->transform().InverseTransformPoint(p->transform().TransformPoint(v)), v);
    }
}

// The world pose worked out afresh from the local values up the chain, with no cache: what every
// read must give, to the bit, however the chain changed since the last read.
Vec2 Turned(Vec2 v, float degrees) {
    // Not just a shortcut: with sin 0 the sums can turn -0 into +0, as for (1, -0), where y would
    // be 1 * 0 + -0 * 1 = +0. The results are compared by bits, so the sign counts.
    if (degrees == 0) return v;
    const float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
Vec3 FreshPoint(const Transform* t, Vec3 p) {
    // Starts with t itself, then takes each parent in turn: scale, turn, move. A null t gives p
    // back unchanged. The order of operations is part of the expected value, because another
    // grouping may round differently.
    for (; t; t = t->parent()) {
        const Vec3 v = Vec3::Scale(p, t->localScale());
        const Vec2 r = Turned(v.xy(), t->localRotation());
        const Vec3 at = t->localPosition();
        p = {r.x + at.x, r.y + at.y, v.z + at.z};
    }
    return p;
}
float FreshRotation(const Transform& t) {
    // The recursion adds from the root down, (root + parent) + child. Float sums depend on the
    // grouping, so a loop from the leaf upward could differ in the last bit.
    return t.parent() ? FreshRotation(*t.parent()) + t.localRotation() : t.localRotation();
}
Vec3 FreshScale(const Transform& t) {
    return t.parent() ? Vec3::Scale(FreshScale(*t.parent()), t.localScale()) : t.localScale();
}

// Stricter than ==, as +0 and -0 count as different, while a NaN matches the same NaN.
bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool SameBits(Vec2 a, Vec2 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y); }
bool SameBits(Vec3 a, Vec3 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }

// Reads every world value (so whatever is kept is filled in) and checks each against the fresh one.
void ExpectFresh(const Transform& t, const char* what) {
    // The object's own scale and rotation don't move its origin, so the walk begins at the parent
    // with the local position.
    const Vec3 position = t.parent() ? FreshPoint(t.parent(), t.localPosition()) : t.localPosition();
    const float rotation = FreshRotation(t);
    const Vec3 local{0.5f, -1.25f, 2};
    EXPECT_TRUE(SameBits(t.position(), position)) << what << ": position of " << t.gameObject().name;
    EXPECT_TRUE(SameBits(t.rotation(), rotation)) << what << ": rotation of " << t.gameObject().name;
    EXPECT_TRUE(SameBits(t.lossyScale(), FreshScale(t))) << what << ": scale of " << t.gameObject().name;
    EXPECT_TRUE(SameBits(t.right(), Turned({1, 0}, rotation)))
        << what << ": right of " << t.gameObject().name;
    EXPECT_TRUE(SameBits(t.up(), Turned({0, 1}, rotation))) << what << ": up of " << t.gameObject().name;
    EXPECT_TRUE(SameBits(t.TransformDirection({2, 3}), Turned({2, 3}, rotation))) << what;
    EXPECT_TRUE(SameBits(t.TransformPoint(local), FreshPoint(&t, local))) << what;
    // Without a shown pose, where it is drawn is its origin carried up the chain.
    EXPECT_TRUE(SameBits(t.shownPosition(), FreshPoint(&t, {}))) << what << ": shown position";
}

struct Chain {
    Transform *root, *parent, *child, *grandchild, *other;
};
struct ChainChange {
    const char* what;
    std::function<void(Scene&, Chain&)> change;
};
void PrintTo(const ChainChange& c, std::ostream* os) { *os << c.what; }

// A new entry must alter something the grandchild's world pose hangs on, since the test expects
// its version to move and its watch to be listed after each one.
const ChainChange kChainChanges[] = {
    {"the parent moves",
     [](Scene&, Chain& c) {
         c.parent->SetLocalPosition({4, -1, 0.5f});
     }},
    {"the parent turns", [](Scene&, Chain& c) { c.parent->SetLocalRotation(-33); }},
    {"the parent scales",
     [](Scene&, Chain& c) {
         c.parent->SetLocalScale({-1, 2, 1});
     }},
    {"the root moves, turns and scales at once",
     [](Scene&, Chain& c) {
         c.root->SetLocalPose({-3, 7, 0}, 71, {0.5f, 0.5f, 1});
     }},
    {"the root stops turning", [](Scene&, Chain& c) { c.root->SetLocalRotation(0); }},
    // The origin carried up the chain is +0 there, where the kept position keeps the -0.
    {"the root moves to x -0, unturned and unscaled",
     [](Scene&, Chain& c) {
         c.root->SetLocalPose({-0.0f, 2, -0.0f}, 0, {1, 1, 1});
     }},
    {"the child moves to y -0",
     [](Scene&, Chain& c) {
         c.child->SetLocalPosition({1, -0.0f, 0});
     }},
    {"the parent is set in world space",
     [](Scene&, Chain& c) {
         c.parent->SetPositionAndRotation({9, 9, 0}, 200);
     }},
    {"the parent's up is set",
     [](Scene&, Chain& c) {
         c.parent->SetUp({-1, 1});
     }},
    {"the parent moves to another root, keeping its world pose",
     [](Scene&, Chain& c) { c.parent->SetParent(c.other); }},
    {"the parent moves to another root, keeping its local pose",
     [](Scene&, Chain& c) { c.parent->SetParent(c.other, false); }},
    {"the child goes to the top, keeping its local pose",
     [](Scene&, Chain& c) { c.child->SetParent(nullptr, false); }},
    {"read, change and read again in one go",
     [](Scene&, Chain& c) {
         // The reads fall between the writes, so values kept after the first write must be dropped
         // again by the second. SetPosition then has to work through the parent's new position,
         // and the last write makes everything below the root stale once more.
         c.root->SetLocalRotation(c.root->localRotation() + 10);
         const Vec3 at = c.grandchild->position();
         c.parent->SetLocalPosition(c.parent->localPosition() + Vec3{1, 0, 0});
         c.grandchild->SetPosition(at);
         c.root->SetLocalScale({3, 1, 1});
     }},
    {"the child's old parent is destroyed after the child left it",
     [](Scene& scene, Chain& c) {
         // The child must leave first, because destroying an object takes its children along.
         // Clearing the pointer makes the test skip the destroyed transform.
         c.child->SetParent(c.other, false);
         scene.DestroyImmediate(&c.parent->gameObject());
         c.parent = nullptr;
     }},
};

class TransformCache : public ::testing::TestWithParam<ChainChange>, public EngineFixture {};

TEST_P(TransformCache, AReadAfterAChangeUpTheChainGivesTheFreshPose) {
    auto make = [&](const char* name, Transform* parent, Vec3 at, float degrees, Vec3 scale) {
        Transform& t = scene.CreateObject(name, parent)->transform();
        t.SetLocalPose(at, degrees, scale);
        return &t;
    };
    Chain c;
    c.root = make("Root", nullptr, {1, 2, 0}, 30, {2, 2, 1});
    c.parent = make("Parent", c.root, {3, 0, 1}, 45, {1, -1.5f, 1});
    c.child = make("Child", c.parent, {0.5f, 1, 0}, -20, {1, 1, 1});
    c.grandchild = make("Grandchild", c.child, {2, -0.25f, 0}, 15, {0.75f, 1, 1});
    c.other = make("Other", nullptr, {-5, 1, 0}, 120, {1, 3, 1});
    // Fills the kept values. Without this first read the later ones would be worked out anew
    // anyway, and a missed invalidation wouldn't show.
    for (Transform* t : {c.root, c.parent, c.child, c.grandchild}) ExpectFresh(*t, "before");

    TransformWatch::List list;
    TransformWatch watch;
    watch.Start(*c.grandchild, list);
    const std::uint32_t version = c.grandchild->version();
    GetParam().change(scene, c);
    // Physics is told of the change through the version and the watch list.
    EXPECT_NE(c.grandchild->version(), version);
    EXPECT_TRUE(watch.listed());
    for (Transform* t : {c.root, c.parent, c.child, c.grandchild, c.other})
        if (t) ExpectFresh(*t, GetParam().what);
}

INSTANTIATE_TEST_SUITE_P(Changes, TransformCache, ::testing::ValuesIn(kChainChanges));

// Changes that nothing looks at in between count as one: the second leaves alone what the first
// reached. Whatever looks between them must not let it skip what it still has to do. Each case looks
// at one leaf of its own, so no other look hides a miss.
TEST_F(Transforms, AChangeAfterAnUnreadOneStillReachesWhatWasLookedAtBetween) {
    // Five leaves under one child, each watched or looked at in a different way; other starts as a
    // separate root. The lists are declared before the watches, so they are destroyed after them.
    struct Leaves {
        Transform *listed, *quiet, *muted, *versioned, *read, *other;
        TransformWatch::List list, mutedList;
        TransformWatch onList, quietWatch, mutedWatch, otherWatch;
        std::uint32_t noted = 0;
        bool versionNoted = false;
    };
    struct Between {
        const char* what;
        std::function<void(Scene&, Leaves&)> act;
    };
    const Between cases[] = {
        {"nothing", [](Scene&, Leaves&) {}},
        {"the keeper takes a watch off its list",
         [](Scene&, Leaves& l) {
             // The list is emptied and the watch unlisted, so the second change has to list it
             // afresh to pass the check on listed().
             l.list.entries.clear();
             l.onList.Unlist();
         }},
        {"a quiet watch listens again", [](Scene&, Leaves& l) { l.quietWatch.SetQuiet(false); }},
        {"a muted list takes changes again", [](Scene&, Leaves& l) { l.mutedList.muted = false; }},
        {"the version is noted",
         [](Scene&, Leaves& l) {
             // From here the version must move once more. Comparing with the one from before the
             // first change would pass even if the second change were skipped.
             l.noted = l.versioned->version();
             l.versionNoted = true;
         }},
        {"a world pose is read", [](Scene&, Leaves& l) { (void)l.read->position(); }},
        {"a child made under a leaf is read",
         [](Scene& scene, Leaves& l) { (void)scene.CreateObject("New", l.read)->transform().position(); }},
        {"a read object with a muted watch moves under a leaf",
         [](Scene&, Leaves& l) {
             (void)l.other->rotation();
             // Other arrives already read and unlisted, under a leaf the first change left stale.
             // Reading it after the move fills its values again, so the second change must reach
             // it both for its pose and for its watch.
             l.other->SetParent(l.read, false);
             l.mutedList.muted = false;
             (void)l.other->position();
         }},
    };
    for (const Between& b : cases) {
        SCOPED_TRACE(b.what);
        Transform& root = scene.CreateObject("Root")->transform();
        Transform& child = scene.CreateObject("Child", &root)->transform();
        child.SetLocalPose({0.5f, 1, 0}, -20, {1, 2, 1});
        Leaves l;
        auto leaf = [&](const char* name) {
            Transform* t = &scene.CreateObject(name, &child)->transform();
            t->SetLocalPosition({2, -0.25f, 0});
            return t;
        };
        l.listed = leaf("Listed");
        l.quiet = leaf("Quiet");
        l.muted = leaf("Muted");
        l.versioned = leaf("Versioned");
        l.read = leaf("Read");
        l.other = &scene.CreateObject("Other")->transform();
        l.other->SetLocalPose({-5, 1, 0}, 120, {1, 3, 1});
        l.mutedList.muted = true;
        l.onList.Start(*l.listed, l.list);
        l.quietWatch.Start(*l.quiet, l.list);
        l.quietWatch.SetQuiet(true);
        l.mutedWatch.Start(*l.muted, l.mutedList);
        l.otherWatch.Start(*l.other, l.mutedList);
        for (Transform* t : {&root, &child, l.listed, l.quiet, l.muted, l.versioned, l.read, l.other})
            ExpectFresh(*t, "before");
        const std::uint32_t before = l.versioned->version();

        root.SetLocalPosition({1, 2, 0});  // nothing looks at the tree after this change
        EXPECT_TRUE(l.onList.listed());
        EXPECT_FALSE(l.quietWatch.listed());
        EXPECT_FALSE(l.mutedWatch.listed());
        b.act(scene, l);

        root.SetLocalRotation(30);
        EXPECT_TRUE(l.onList.listed());
        // Expected from the state the case left behind: these watches are listed exactly when the
        // quiet one listens again or the muted list takes changes. Other also needs a parent,
        // since as a root of its own it isn't touched by the change.
        EXPECT_EQ(l.quietWatch.listed(), !l.quietWatch.quiet());
        EXPECT_EQ(l.mutedWatch.listed(), !l.mutedList.muted);
        EXPECT_EQ(l.otherWatch.listed(), !l.mutedList.muted && l.other->parent());
        EXPECT_NE(l.versioned->version(), l.versionNoted ? l.noted : before);
        for (Transform* t : {&root, &child, l.listed, l.quiet, l.muted, l.versioned, l.read, l.other})
            ExpectFresh(*t, b.what);
        for (Transform* t : l.read->children()) ExpectFresh(*t, b.what);
        // Asked before the root is destroyed, since afterwards other's pointer may dangle.
        const bool otherMoved = l.other->parent() != nullptr;  // then it goes with the root
        scene.DestroyImmediate(&root.gameObject());
        if (!otherMoved) scene.DestroyImmediate(&l.other->gameObject());
    }
}

// An aim written again with the same direction leaves the transform alone only while nothing that
// the write depends on has changed since the last one; otherwise it turns it as a plain write does.
TEST_F(Transforms, AnAimRepeatedWritesOnlyWhenTheTurnWouldChange) {
    struct Case {
        const char* what;
        std::function<void(Transform& parent, Transform& aimed, Transform& other, AxisAim& aim)> between;
        bool written;
    };
    const Vec2 direction{0.6f, 0.8f};
    // With the parent at 40 degrees the right axis needs a local 13.13 to face 53.13; with the
    // parent at 12 it needs 41.13, so the same direction takes a new write. Moving the parent
    // changes no angle. The aim goes by the transform it wrote last, so coming back from another
    // one counts as a write even though the angle comes out the same.
    const Case cases[] = {
        {"nothing", [](Transform&, Transform&, Transform&, AxisAim&) {}, false},
        {"the parent moved",
         [](Transform& p, Transform&, Transform&, AxisAim&) {
             p.SetLocalPosition({3, 1, 0});
         },
         false},
        {"the parent turned", [](Transform& p, Transform&, Transform&, AxisAim&) { p.SetLocalRotation(12); },
         true},
        {"the aimed one was turned by others",
         [](Transform&, Transform& a, Transform&, AxisAim&) { a.SetLocalRotation(5); }, true},
        {"another transform was aimed",
         [direction](Transform&, Transform&, Transform& o, AxisAim& aim) { aim.Point(o, direction); }, true},
    };
    for (const Case& c : cases) {
        for (AxisAim::Axis axis : {AxisAim::Axis::Right, AxisAim::Axis::Up}) {
            Transform& parent = scene.CreateObject("Parent")->transform();
            parent.SetLocalRotation(40);
            Transform& aimed = scene.CreateObject("Aimed", &parent)->transform();
            Transform& other = scene.CreateObject("Other", &parent)->transform();
            AxisAim aim(axis);
            aim.Point(aimed, direction);
            c.between(parent, aimed, other, aim);
            // Taken after the change between the two aims, since that change can move the version
            // itself and only the second Point is to be measured.
            const std::uint32_t before = aimed.version();
            aim.Point(aimed, direction);
            // Whatever was skipped, the axis points where a plain write puts it.
            Transform& plain = scene.CreateObject("Plain", &parent)->transform();
            if (axis == AxisAim::Axis::Right) plain.SetRight(direction);
            else plain.SetUp(direction);
            EXPECT_TRUE(SameBits(aimed.rotation(), plain.rotation())) << c.what;
            EXPECT_EQ(aimed.version() != before, c.written) << c.what;
            scene.DestroyImmediate(&parent.gameObject());
        }
    }
}

}  // namespace
