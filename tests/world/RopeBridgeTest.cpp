// The rope: its building, sag, length under the constraint passes, response to moving anchors, and
// its one-step-per-frame clock.
#include "EngineFixture.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/render/LineRenderer.h"
#include "world/RopeBridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct RopeWorld : EngineFixture {
    Transform* start = nullptr;
    Transform* end = nullptr;
    RopeBridge* rope = nullptr;
    LineRenderer* line = nullptr;

    RopeWorld(Vec2 from, Vec2 to, const std::function<void(RopeBridge&)>& set = {}) {
        engine.BeginActivationBatch();
        start = &scene.CreateObject("Start")->transform();
        end = &scene.CreateObject("End")->transform();
        start->SetPosition({from, 0});
        end->SetPosition({to, 0});
        SceneObject* o = scene.CreateObject("Rope");
        line = o->AddComponent<LineRenderer>();
        rope = o->AddComponent<RopeBridge>();
        rope->lineRenderer = line;
        rope->StartPoint = start;
        rope->EndPoint = end;
        if (set) set(*rope);
        engine.EndActivationBatch();
    }
    const std::vector<RopeSegment>& Points() const { return rope->segments(); }
    Vec2 Mid() const { return Points()[Points().size() / 2].posNow; }
    float Length() const {
        float sum = 0;
        for (std::size_t i = 0; i + 1 < Points().size(); ++i)
            sum += Vec2::Distance(Points()[i].posNow, Points()[i + 1].posNow);
        return sum;
    }
};

TEST(RopeBridge, StartsHangingStraightDownFromItsFirstAnchor) {
    // The points as built, before any frame update moves them.
    RopeWorld fresh({2, 5}, {8, 5});
    fresh.rope->Start();
    ASSERT_EQ(fresh.Points().size(), 35u);
    for (std::size_t i = 0; i < 35; ++i) {
        EXPECT_EQ(fresh.Points()[i].posNow, (Vec2{2, 5 - 0.25f * static_cast<float>(i)})) << i;
        EXPECT_EQ(fresh.Points()[i].posOld, fresh.Points()[i].posNow);
    }
    EXPECT_EQ(fresh.line->positionCount(), 35);
}

TEST(RopeBridge, SlackRopeSagsAndKeepsItsLength) {
    // Defaults: 35 points, 34 gaps of 0.25 = 8.5 units, hung between anchors 6 apart.
    RopeWorld w({0, 0}, {6, 0});
    w.Frames(400);
    EXPECT_EQ(w.Points().front().posNow, (Vec2{0, 0}));  // held on its anchor exactly
    EXPECT_NEAR(w.Length(), 8.5f, 8.5f * 0.02f);
    for (std::size_t i = 0; i + 1 < w.Points().size(); ++i)
        EXPECT_NEAR(Vec2::Distance(w.Points()[i].posNow, w.Points()[i + 1].posNow), 0.25f, 0.02f) << i;
    // The middle hangs well below the anchors and about halfway across.
    EXPECT_LT(w.Mid().y, -2);
    EXPECT_NEAR(w.Mid().x, 3, 0.3f);
    EXPECT_NEAR(Vec2::Distance(w.Points().back().posNow, {6, 0}), 0, 0.05f);
    // Drawn as it is, in the z = 0 plane, with its widths.
    for (int i = 0; i < w.line->positionCount(); ++i)
        EXPECT_EQ(w.line->GetPosition(i), (Vec3{w.Points()[static_cast<std::size_t>(i)].posNow, 0}));
    EXPECT_FLOAT_EQ(w.line->startWidth, 0.1f);
    EXPECT_FLOAT_EQ(w.line->endWidth, 0);
}

TEST(RopeBridge, AnchorsFartherApartThanTheRopePullItStraightAndShort) {
    RopeWorld w({0, 0}, {12, 0});
    w.Frames(200);
    // Nearly straight: gravity still bows it a little against the 50 passes, nothing like the sag
    // of a slack rope.
    for (const RopeSegment& s : w.Points()) EXPECT_NEAR(s.posNow.y, 0, 0.3f);
    // Stretched past its rest length of 8.5, and its last point falls short of its anchor.
    EXPECT_GT(w.Length(), 10);
    EXPECT_LT(w.Points().back().posNow.x, 12 - 0.05f);
}

TEST(RopeBridge, MovingAnAnchorSwingsTheRopeAndItSwingsBack) {
    RopeWorld w({0, 0}, {6, 0});
    w.Frames(600);
    const Vec2 rest = w.Mid();
    w.start->SetPosition({-1.5f, 0.5f, 0});
    w.Frames(1);
    EXPECT_EQ(w.Points().front().posNow, (Vec2{-1.5f, 0.5f}));  // the next frame: point 0 with it
    float farthest = 0;
    for (int i = 0; i < 30; ++i) {
        w.Frames(1);
        farthest = std::max(farthest, Vec2::Distance(w.Mid(), rest));
    }
    EXPECT_GT(farthest, 0.3f);
    w.start->SetPosition({0, 0, 0});
    bool back = false;
    for (int i = 0; i < 600 && !back; ++i) {
        w.Frames(1);
        back = Vec2::Distance(w.Mid(), rest) < 0.1f;
    }
    EXPECT_TRUE(back);
}

TEST(RopeBridge, ARopeAtRestSleepsUntilAnAnchorMoves) {
    RopeWorld w({0, 0}, {6, 0});
    for (int i = 0; i < 3000 && !w.rope->asleep(); ++i) w.Frames(1);
    ASSERT_TRUE(w.rope->asleep());
    const Vec2 rest = w.Mid();
    w.Frames(20);
    EXPECT_EQ(w.Mid(), rest);
    // Moved, an anchor wakes it at once, and it swings until it settles again.
    w.end->SetPosition({5, 0.5f, 0});
    w.Frames(1);
    EXPECT_FALSE(w.rope->asleep());
    EXPECT_LT(Vec2::Distance(w.Points().back().posNow, {5, 0.5f}), 0.05f);  // near its anchor
    w.Frames(5);
    EXPECT_FALSE(w.rope->asleep());
    EXPECT_GT(Vec2::Distance(w.Mid(), rest), 0.05f);
    for (int i = 0; i < 3000 && !w.rope->asleep(); ++i) w.Frames(1);
    EXPECT_TRUE(w.rope->asleep());
}

TEST(RopeBridge, OnePointRopeIsDrawnAtTheEndAnchor) {
    RopeWorld w({1, 2}, {4, 3}, [](RopeBridge& r) { r.segmentLength = 1; });
    w.Frames(3);
    ASSERT_EQ(w.Points().size(), 1u);
    EXPECT_EQ(w.Points()[0].posNow, (Vec2{4, 3}));
    EXPECT_EQ(w.line->GetPosition(0), (Vec3{4, 3, 0}));
}

TEST(RopeBridge, EachFrameTakesOneFixedStepWhateverTheFrameDelta) {
    // At 30 frames a second the rope falls half as fast in wall-clock time as at 60.
    RopeWorld slow({0, 0}, {6, 0}), fast({0, 0}, {6, 0});
    slow.Frames(20, 1.0f / 30);
    fast.Frames(20, 1.0f / 60);
    for (std::size_t i = 0; i < slow.Points().size(); ++i)
        EXPECT_EQ(slow.Points()[i].posNow, fast.Points()[i].posNow);
}

TEST(RopeBridge, AShortRopeWithFewerPassesHangsWithinHalfAPixelOfFiftyPasses) {
    // A sign's rope: six points from a hook to a ring that sways side to side, as Level1's sign does.
    auto sign = [](int passes) {
        return std::make_unique<RopeWorld>(Vec2{7.65f, 0.42f}, Vec2{7.66f, -0.05f}, [passes](RopeBridge& r) {
            r.segmentLength = 6;
            r.ropeSegLen = 0.1f;
            r.constraintPasses = passes;
        });
    };
    auto full = sign(50), fewer = sign(15);
    float worst = 0;
    for (int i = 0; i < 600; ++i) {
        const Vec3 ring{7.66f + 0.07f * std::sin(0.04f * static_cast<float>(i)), -0.05f, 0};
        full->end->SetPosition(ring);
        fewer->end->SetPosition(ring);
        full->Frames(1);
        fewer->Frames(1);
        for (std::size_t p = 0; p < full->Points().size(); ++p)
            worst = std::max(worst, Vec2::Distance(full->Points()[p].posNow, fewer->Points()[p].posNow));
    }
    // Half a pixel of a 1280x720 view 12 units high.
    EXPECT_LT(worst, 0.5f / 60);
    EXPECT_GT(worst, 0);  // the passes were honoured
}

// The rope as defined, one pass after another, each over the even links in order and then the odd
// ones: what the rope's own, faster order of work must reproduce bit for bit (harness dumps hold the
// points).
struct PassAfterPass {
    std::vector<Vec2> now, old;
    float rest;
    int passes;
    PassAfterPass(Vec2 from, int points, float rest_, int passes_) : rest(rest_), passes(passes_) {
        for (int i = 0; i < points; ++i, from.y -= rest) now.push_back(from);  // hanging straight down
        old = now;
    }
    void Step(Vec2 start, Vec2 end) {
        for (std::size_t i = 1; i < now.size(); ++i) {
            const Vec2 v = now[i] - old[i];
            old[i] = now[i];
            now[i] += v + Vec2{0, -1} * 0.02f;
        }
        for (int pass = 0; pass < passes; ++pass) {
            now.front() = start;
            now.back() = end;
            for (std::size_t i = 0; i + 1 < now.size(); i += 2) Hold(i);
            for (std::size_t i = 1; i + 1 < now.size(); i += 2) Hold(i);
        }
    }
    // Link i, points i and i + 1, at its rest length: unless they are closer than 1e-5 or at their
    // rest length (told apart by their squared distance), each takes half of the way to the other and
    // goes back out along their difference by half the rest length, worked out as
    // (0.5 * rest / d^2) * d; the first point stays on its anchor and the second takes the whole way
    // and length.
    void Hold(std::size_t i) {
        const Vec2 ab = now[i] - now[i + 1];
        const float squared = ab.x * ab.x + ab.y * ab.y;
        if (squared <= 1e-10f || squared == rest * rest) return;
        const float d = std::sqrt(squared);
        const float share = i == 0 ? 1.0f : 0.5f;
        const Vec2 out = ab * (share * rest / squared) * d;
        if (i != 0) now[i] = now[i] - ab * share + out;
        now[i + 1] = now[i + 1] + ab * share - out;
    }
};

struct SweepCase {
    const char* name;
    int points, passes;
    float rest;
    Vec2 from, to;
};
void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class RopeSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(RopeSweep, GivesTheSameBitsAsPassAfterPass) {
    const SweepCase& c = GetParam();
    RopeWorld w(c.from, c.to, [&](RopeBridge& r) {
        r.segmentLength = c.points;
        r.ropeSegLen = c.rest;
        r.constraintPasses = c.passes;
    });
    std::optional<PassAfterPass> reference;
    for (int frame = 0; frame < 90; ++frame) {
        // Both anchors wander, so the rope never settles into a sleep.
        const float t = 0.05f * static_cast<float>(frame);
        const Vec2 start = c.from + Vec2{0.3f * std::sin(t), 0.2f * std::cos(1.3f * t)};
        const Vec2 end = c.to + Vec2{0.4f * std::cos(0.7f * t), 0.3f * std::sin(t)};
        w.start->SetPosition({start, 0});
        w.end->SetPosition({end, 0});
        w.Frames(1);  // the first builds the rope hanging from where its start is now, then steps it
        if (!reference) reference.emplace(start, c.points, c.rest, c.passes);
        reference->Step(start, end);
        ASSERT_EQ(w.Points().size(), reference->now.size());
        for (std::size_t i = 0; i < reference->now.size(); ++i) {
            ASSERT_EQ(w.Points()[i].posNow, reference->now[i]) << "frame " << frame << ", point " << i;
            ASSERT_EQ(w.Points()[i].posOld, reference->old[i]) << "frame " << frame << ", point " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RopeBridge, RopeSweep,
                         ::testing::Values(SweepCase{"OnePoint", 1, 50, 0.25f, {1, 2}, {4, 3}},
                                           SweepCase{"TwoPoints", 2, 50, 0.25f, {0, 0}, {0.3f, 0}},
                                           SweepCase{"ThreePointsOnePass", 3, 1, 0.25f, {0, 0}, {0.4f, 0}},
                                           SweepCase{
                                               "SignRope", 6, 15, 0.1f, {7.65f, 0.42f}, {7.66f, -0.05f}},
                                           SweepCase{"SlackBridge", 35, 50, 0.25f, {0, 0}, {6, 0}},
                                           SweepCase{"TautBridge", 24, 50, 0.12f, {0, 0}, {4, 0.5f}},
                                           SweepCase{"FewPassesLongRope", 40, 4, 0.2f, {0, 0}, {5, -1}},
                                           // Built on one spot: points with no direction to be
                                           // pushed in, as long as they share it.
                                           SweepCase{"EightPointsNoRestLength", 8, 15, 0, {0, 0}, {0.5f, 0}},
                                           SweepCase{"LongNoRestLength", 20, 10, 0, {0, 0}, {1, 0}},
                                           SweepCase{"NinePoints", 9, 7, 0.15f, {0, 0}, {1, 0.2f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// In its frame update, which comes after the ropes' (so a rope it reaches has stepped this frame
// but not finished the step), switches one object off and takes another away at once.
class TakeAway : public Component {
    SUNDOWN_COMPONENT(TakeAway)
public:
    SceneObject *switchOff = nullptr, *destroy = nullptr;
    int frames = 0, at = 0;
    void Update() override {
        if (++frames != at) return;
        switchOff->SetActive(false);
        destroy->scene().DestroyImmediate(destroy);
    }
};

// Ropes of one number of passes finish their steps together after the frame's updates, more of them
// than go together at once, short and long, beside ropes of other numbers of passes; each still
// comes out as it would alone. One
// switched off between its step and the end of the frame keeps its whole step, and one taken away
// then is gone from the rest's sweep.
TEST(RopeBridge, RopesSweptTogetherGiveEachItsOwnBits) {
    EngineFixture w;
    struct Rope {
        SweepCase shape;
        RopeBridge* rope = nullptr;
        Transform *start = nullptr, *end = nullptr;
        std::optional<PassAfterPass> reference;
    };
    std::vector<SweepCase> shapes;
    for (int i = 0; i < 6; ++i) {
        const float x = static_cast<float>(i);
        shapes.push_back({"Sign",
                          6,
                          15,
                          0.1f + 0.01f * static_cast<float>(i % 3),
                          {7.65f + x, 0.42f},
                          {7.66f + x, -0.05f}});
    }
    shapes.push_back({"Bridge", 24, 50, 0.12f, {0, 0}, {4, 0.5f}});
    shapes.push_back({"FewPasses", 6, 4, 0.1f, {3, 0}, {3.2f, -0.3f}});
    // Pairs of ropes too long to keep in registers, with an odd and an even number of links.
    shapes.push_back({"OtherBridge", 24, 50, 0.13f, {10, 1}, {13, 0}});  // of the first bridge's shape
    shapes.push_back({"Rail", 11, 5, 0.2f, {20, 0}, {21.5f, 0}});
    shapes.push_back({"OtherRail", 11, 5, 0.2f, {23, 0}, {24, -0.5f}});
    // A short rope with the bridges' passes (swept apart from them), and a seventh sign rope (left
    // without a partner).
    shapes.push_back({"HangingTarget", 6, 50, 0.08f, {30, 2}, {30.3f, 1.6f}});
    shapes.push_back({"LastSign", 6, 15, 0.1f, {40, 0.42f}, {40.01f, -0.05f}});
    std::vector<Rope> ropes(shapes.size());
    for (std::size_t k = 0; k < shapes.size(); ++k) ropes[k].shape = shapes[k];
    w.engine.BeginActivationBatch();
    for (Rope& r : ropes) {
        r.start = &w.scene.CreateObject("Start")->transform();
        r.end = &w.scene.CreateObject("End")->transform();
        SceneObject* o = w.scene.CreateObject("Rope");
        r.rope = o->AddComponent<RopeBridge>();
        r.rope->lineRenderer = o->AddComponent<LineRenderer>();
        r.rope->StartPoint = r.start;
        r.rope->EndPoint = r.end;
        r.rope->segmentLength = r.shape.points;
        r.rope->ropeSegLen = r.shape.rest;
        r.rope->constraintPasses = r.shape.passes;
    }
    constexpr int kTakenAt = 30;
    TakeAway* take = w.scene.CreateObject("TakeAway")->AddComponent<TakeAway>();
    take->switchOff = &ropes[2].rope->gameObject();
    take->destroy = &ropes[4].rope->gameObject();
    take->at = kTakenAt;
    w.engine.EndActivationBatch();
    for (int frame = 1; frame <= 60; ++frame) {
        for (std::size_t k = 0; k < ropes.size(); ++k) {
            Rope& r = ropes[k];
            const float t = 0.05f * static_cast<float>(frame) + 0.4f * static_cast<float>(k);
            const Vec2 start = r.shape.from + Vec2{0.3f * std::sin(t), 0.2f * std::cos(1.3f * t)};
            const Vec2 end = r.shape.to + Vec2{0.4f * std::cos(0.7f * t), 0.3f * std::sin(t)};
            r.start->SetPosition({start, 0});
            r.end->SetPosition({end, 0});
            if (k == 2 && frame > kTakenAt) continue;
            if (!r.reference) r.reference.emplace(start, r.shape.points, r.shape.rest, r.shape.passes);
            r.reference->Step(start, end);
        }
        w.Frames(1);
        if (frame == kTakenAt) ropes.erase(ropes.begin() + 4);
        for (const Rope& r : ropes) {
            const std::vector<RopeSegment>& points = r.rope->segments();
            ASSERT_EQ(points.size(), r.reference->now.size());
            for (std::size_t i = 0; i < points.size(); ++i) {
                ASSERT_EQ(points[i].posNow, r.reference->now[i])
                    << r.shape.name << ", frame " << frame << ", point " << i;
                ASSERT_EQ(points[i].posOld, r.reference->old[i])
                    << r.shape.name << ", frame " << frame << ", point " << i;
            }
        }
    }
    // The line of the rope switched off shows the step it took in its last frame.
    LineRenderer* line = ropes[2].rope->lineRenderer;
    for (std::size_t i = 0; i < ropes[2].reference->now.size(); ++i)
        EXPECT_EQ(line->GetPosition(static_cast<int>(i)), (Vec3{ropes[2].reference->now[i], 0})) << i;
}

TEST(RopeBridge, NoPassesIsAContentError) {
    LogCapture log;
    RopeWorld w({0, 0}, {6, 0}, [](RopeBridge& r) { r.constraintPasses = 0; });
    w.Frames(2);
    EXPECT_TRUE(w.Points().empty());
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_NE(log.Lines()[0].message.find("RopeBridge: constraintPasses must be at least 1."),
              std::string::npos)
        << log.Lines()[0].message;
}

TEST(RopeBridge, WithoutItsAnchorsOrLineItDoesNothing) {
    EngineFixture f;
    RopeBridge* rope = f.scene.CreateObject("Rope")->AddComponent<RopeBridge>();
    f.Frames(3);
    EXPECT_TRUE(rope->segments().empty());
}

}  // namespace
