/*
 * Records a tree of transforms as rows of rounded poses, one row a sample and one entry a node,
 * and turns a time back into poses by blending two neighbouring rows. Begin fixes the node list
 * and the room, Capture appends a row through Store, and Sample reads rows back through Load.
 * Encode writes each row as its differences from the one before; Decode replays them into the same
 * in-memory form, checking as it goes. Node 0 is the root, and its position alone is kept as exact
 * floats.
 */
#include "race/GhostTrack.h"

#include "platform/ByteStream.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::uint32_t kFormat = 1;
// In 16 bits this reaches just under 32 units either way; positions and scales beyond that are
// clamped.
constexpr float kUnit = 1024.0f;  // steps per world unit below the root
// Half a turn is 18000 steps, well inside 16 bits once Angle has wrapped the value.
constexpr float kDegree = 100.0f;
constexpr std::uint32_t kMaxNodes = 4096;
// The first four bits say which parts of a pose follow in the file; kActiveOn is the active flag's
// own value and counts only together with kActive.
enum : std::uint8_t { kPos = 1, kRot = 2, kScale = 4, kActive = 8, kActiveOn = 16 };

bool HasSpriteBelow(const Transform& t) {
    if (t.gameObject().GetComponent<SpriteRenderer>()) return true;
    for (const Transform* c : t.children())
        if (HasSpriteBelow(*c)) return true;
    return false;
}

// lround clamped to 16 bits. Worked out here for the values that fit (lround is a library call, and
// a capture makes five a node); by the library, as ever, outside them.
inline std::int16_t Quantize(float v, float steps) {
    const float f = v * steps;
    if (f >= -32767.0f && f <= 32767.0f) {
        // The whole part towards zero and an exact rest, halves rounded away from zero: lround's way.
        const int whole = static_cast<int>(f);
        // For v = -0.0015 at 1024 steps, f is -1.536: whole is -1, part is -0.536, and the result
        // is -2.
        const float part = f - static_cast<float>(whole);
        return static_cast<std::int16_t>(whole + (part >= 0.5f) - (part <= -0.5f));
    }
    // A position of 40 units would be 40960 steps and is stored as 32767.
    return static_cast<std::int16_t>(std::clamp(std::lround(f), -32767L, 32767L));
}

// An angle in [-180, 180] is its own remainder.
float Angle(float degrees) {
    // 270 becomes -90. Unwrapped, 400 degrees would be 40000 steps and be clamped to the wrong
    // angle.
    return std::fabs(degrees) <= 180.0f ? degrees : std::remainder(degrees, 360.0f);
}

}  // namespace

void GhostTrack::Store(const Pose& p, bool root, Last& last) {
    Stored& s = last.stored;
    // Compared with the unrounded pose last seen, not with the stored form, so an unchanged value
    // skips the rounding altogether.
    if (!last.known || !Mathf::SameBits(p.position, last.pose.position)) {
        if (root) {
            // The root roams the whole level, beyond what 16 bits at this step could hold, so its
            // float bits are kept unrounded.
            s.x = std::bit_cast<std::int32_t>(p.position.x);
            s.y = std::bit_cast<std::int32_t>(p.position.y);
        } else {
            s.x = Quantize(p.position.x, kUnit);
            s.y = Quantize(p.position.y, kUnit);
        }
    }
    if (!last.known || !Mathf::SameBits(p.rotation, last.pose.rotation))
        s.rot = Quantize(Angle(p.rotation), kDegree);
    if (!last.known || !Mathf::SameBits(p.scale, last.pose.scale)) {
        s.sx = Quantize(p.scale.x, kUnit);
        s.sy = Quantize(p.scale.y, kUnit);
    }
    s.active = p.active;
    last.pose = p;
    last.known = true;
}

// The inverse of Store: below the root 1536 reads back as 1.5 units, and a rotation of 9050 as
// 90.5 degrees.
GhostTrack::Pose GhostTrack::Load(const Stored& s, bool root) {
    Pose p;
    p.position = root ? Vec2{std::bit_cast<float>(s.x), std::bit_cast<float>(s.y)}
                      : Vec2{static_cast<float>(s.x) / kUnit, static_cast<float>(s.y) / kUnit};
    p.rotation = static_cast<float>(s.rot) / kDegree;
    p.scale = {static_cast<float>(s.sx) / kUnit, static_cast<float>(s.sy) / kUnit};
    p.active = s.active;
    return p;
}

void GhostTrack::Begin(const Transform& root) {
    nodes_.clear();
    times_.clear();
    poses_.clear();
    sources_.clear();
    cursor_ = 0;
    rowsAt_ = kNoRows;
    interval_ = kInterval;
    // Depth first, so a parent always comes before its children.
    const auto visit = [this](const auto& self, const Transform& t, int parent) -> void {
        // A branch without sprites is left out whole. The root is exempt, so there is always a
        // node 0 and the division by the node count below never meets zero.
        if (parent >= 0 && !HasSpriteBelow(t)) return;
        Node n;
        n.name = t.gameObject().name;
        n.parent = parent;
        n.z = t.localPosition().z;
        if (const auto* sprite = t.gameObject().GetComponent<SpriteRenderer>()) {
            n.hasSprite = true;
            n.sprite = sprite->sprite;
            n.sortingLayer = sprite->sortingLayer;
            n.sortingOrder = sprite->sortingOrder;
            n.flipX = sprite->flipX;
            n.flipY = sprite->flipY;
            n.color = sprite->color;
        }
        // Taken before the push, this is the node's own index, which its children store as their
        // parent. sources_ grows in step, so one index serves both lists.
        const int index = static_cast<int>(nodes_.size());
        nodes_.push_back(std::move(n));
        sources_.push_back(&t);
        for (const Transform* c : t.children()) self(self, *c, index);
    };
    visit(visit, root, -1);
    last_.assign(sources_.size(), Last{});
    // All the room the recording will have, taken now rather than in the middle of the ride.
    room_ = std::max<std::size_t>(2, kMaxBytes / (sizeof(Stored) * nodes_.size()));
    // An entry of 16 bytes and 20 nodes give 4194304 / 320 = 13107 samples, nearly nine minutes at
    // the first interval. The least room is two samples, since thinning a single one would free
    // nothing.
    times_.reserve(room_);
    poses_.reserve(room_ * nodes_.size());
}

// Makes room without growing: every other sample goes (the first stays), and samples come half as
// often from now on, so the track still spans the whole run.
void GhostTrack::Thin() {
    const std::size_t n = nodes_.size();
    std::size_t kept = 0;
    // Samples at 0, 0.04, 0.08 and 0.12 leave 0 and 0.08. Rows only move towards the front, so
    // none is overwritten before it has been read.
    for (std::size_t s = 0; s < times_.size(); s += 2, ++kept) {
        times_[kept] = times_[s];
        std::copy_n(poses_.begin() + static_cast<std::ptrdiff_t>(s * n), n,
                    poses_.begin() + static_cast<std::ptrdiff_t>(kept * n));
    }
    // Shrinking keeps the reserved capacity, so later captures still have their room.
    times_.resize(kept);
    poses_.resize(kept * n);
    // Capture doesn't look at this; its caller has to space the samples by interval().
    interval_ *= 2;
    // The rows have moved, so neither the cursor nor the unpacked poses match them any more.
    cursor_ = 0;
    rowsAt_ = kNoRows;
}

void GhostTrack::Capture(float time) {
    // A time before the last sample's is dropped, as Sample's search needs times in rising order;
    // an equal one is accepted. A decoded track has no sources and so can't be added to.
    if (sources_.empty() || (!times_.empty() && time < times_.back())) return;
    // Before the push, so neither list outgrows what Begin reserved.
    if (times_.size() == room_) Thin();
    times_.push_back(time);
    rowsAt_ = kNoRows;  // the last sample's row gains a next
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        const Transform& t = *sources_[i];
        Pose p;
        const bool root = i == 0;
        if (root) {
            // Where the player saw the rider: an interpolating rider is drawn between its physics
            // steps, and a ghost following the stepped pose would judder beside it.
            const PlaneMove shown = t.shownMove();
            const Vec3 pos = t.shownPosition();
            p.position = {pos.x, pos.y};
            // atan2 turns the shown move's sine and cosine into an angle, added in degrees to the
            // stepped rotation.
            p.rotation = t.rotation() + std::atan2(shown.s, shown.c) * kRad2Deg;
        } else {
            const Vec3 pos = t.localPosition();
            p.position = {pos.x, pos.y};
            p.rotation = t.localRotation();
        }
        const Vec3 scale = t.localScale();
        p.scale = {scale.x, scale.y};
        p.active = t.gameObject().activeSelf();
        // Kept in the stored form, so a live ghost and one read back from the file are the same.
        Last& last = last_[i];
        Store(p, root, last);
        poses_.push_back(last.stored);
    }
}

void GhostTrack::Sample(float time, std::vector<Pose>& out) const {
    const std::size_t n = nodes_.size();
    out.resize(n);
    // The list has its size by now, but no pose is filled in.
    if (times_.empty()) return;
    // Going back in time restarts the search from the first sample; playing forwards, the loop
    // below seldom has more than a step to take.
    if (cursor_ >= times_.size() || times_[cursor_] > time) cursor_ = 0;
    while (cursor_ + 1 < times_.size() && times_[cursor_ + 1] <= time) ++cursor_;
    if (rowsAt_ != cursor_) {
        rows_.resize(2 * n);
        // The last sample has no next, so just one row is unpacked, and the test below returns
        // before the second is used.
        const std::size_t rows = cursor_ + 1 < times_.size() ? 2 : 1;
        for (std::size_t i = 0; i < rows * n; ++i) rows_[i] = Load(poses_[cursor_ * n + i], i % n == 0);
        rowsAt_ = cursor_;
    }
    const Pose* a = rows_.data();
    // Also covers a time before the first sample, where the cursor has been put back to 0.
    if (cursor_ + 1 == times_.size() || time <= times_[cursor_]) {
        std::copy(a, a + n, out.begin());
        return;
    }
    const Pose* b = a + n;
    const float span = times_[cursor_ + 1] - times_[cursor_];
    // Between samples at 1.00 and 1.04, a time of 1.01 gives 0.25.
    const float f = span > 0 ? std::clamp((time - times_[cursor_]) / span, 0.0f, 1.0f) : 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const Pose& from = a[i];
        const Pose& to = b[i];
        Pose& p = out[i];
        // Brings the active flag along, which holds until the next sample, as does the scale when
        // its sign flips.
        p = from;
        p.position = from.position + (to.position - from.position) * f;
        // Stored angles wrap at half a turn: from 170 to -170 the way is 20 degrees through 180,
        // not 340 back.
        p.rotation = from.rotation + Mathf::DeltaAngle(from.rotation, to.rotation) * f;
        // A turn (a scale flipping sign) happens at once rather than squashing through zero.
        if ((from.scale.x < 0) == (to.scale.x < 0) && (from.scale.y < 0) == (to.scale.y < 0))
            p.scale = from.scale + (to.scale - from.scale) * f;
    }
}

std::string GhostTrack::Encode() const {
    ByteWriter w;
    w.U32(kFormat);
    w.U32(static_cast<std::uint32_t>(nodes_.size()));
    for (const Node& n : nodes_) {
        w.Str(n.name);
        // Shifted by one so that the root's -1 is written as 0; Decode takes the one off again.
        w.U32(static_cast<std::uint32_t>(n.parent + 1));
        w.F32(n.z);
        w.U8(static_cast<std::uint8_t>((n.hasSprite ? 1 : 0) | (n.flipX ? 2 : 0) | (n.flipY ? 4 : 0)));
        w.Str(n.sprite);
        w.U32(static_cast<std::uint32_t>(n.sortingLayer));
        w.U32(static_cast<std::uint32_t>(n.sortingOrder));
        for (float c : {n.color.r, n.color.g, n.color.b, n.color.a}) w.F32(c);
    }
    w.U32(static_cast<std::uint32_t>(times_.size()));
    // The row before, by node. The first sample writes every part whatever this holds, since a
    // reader has nothing earlier to fill gaps from.
    std::vector<Stored> last(nodes_.size());
    for (std::size_t s = 0; s < times_.size(); ++s) {
        w.F32(times_[s]);
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            const Stored& now = poses_[s * nodes_.size() + i];
            const Stored& was = last[i];
            // A node that only turned from 9000 to 9050 costs three bytes: a mask of 2 and the new
            // rotation.
            std::uint8_t mask = 0;
            if (s == 0 || now.x != was.x || now.y != was.y) mask |= kPos;
            if (s == 0 || now.rot != was.rot) mask |= kRot;
            if (s == 0 || now.sx != was.sx || now.sy != was.sy) mask |= kScale;
            if (s == 0 || now.active != was.active) mask |= kActive | (now.active ? kActiveOn : 0);
            w.U8(mask);
            if (mask & kPos) {
                if (i == 0) {
                    w.U32(static_cast<std::uint32_t>(now.x));
                    w.U32(static_cast<std::uint32_t>(now.y));
                } else {
                    // The cast keeps the low 16 bits: -512 is written as 65024, and Decode's cast
                    // through int16_t makes it -512 again.
                    w.U16(static_cast<std::uint16_t>(now.x));
                    w.U16(static_cast<std::uint16_t>(now.y));
                }
            }
            if (mask & kRot) w.U16(static_cast<std::uint16_t>(now.rot));
            if (mask & kScale) {
                w.U16(static_cast<std::uint16_t>(now.sx));
                w.U16(static_cast<std::uint16_t>(now.sy));
            }
            last[i] = now;
        }
    }
    return std::move(w.out);
}

// Reads in exactly Encode's order. A failed check clears r.ok, which stops the loops and leads to
// the one test at the end; `out` is assigned only after everything has passed.
bool GhostTrack::Decode(std::string_view bytes, GhostTrack& out, std::string& error) {
    ByteReader r(bytes);
    GhostTrack t;
    const std::uint32_t format = r.U32();
    if (r.ok && format != kFormat) {
        error = "ghost track of another format";
        return false;
    }
    const std::uint32_t count = r.U32();
    // Checked before the loop, so a damaged count can't make it build an endless node list.
    if (!r.ok || count == 0 || count > kMaxNodes) r.ok = false;
    for (std::uint32_t i = 0; i < count && r.ok; ++i) {
        Node n;
        n.name = r.Str();
        n.parent = static_cast<int>(r.U32()) - 1;
        n.z = r.F32();
        if (!std::isfinite(n.z)) r.ok = false;
        const std::uint8_t flags = r.U8();
        n.hasSprite = flags & 1;
        n.flipX = flags & 2;
        n.flipY = flags & 4;
        n.sprite = r.Str();
        n.sortingLayer = static_cast<std::int32_t>(r.U32());
        n.sortingOrder = static_cast<std::int32_t>(r.U32());
        // Braces fix the order of these reads from left to right, matching r, g, b, a as written.
        n.color = {r.F32(), r.F32(), r.F32(), r.F32()};
        // Only the first node is the root, and every other hangs from one before it.
        if ((i == 0) != (n.parent == -1) || n.parent >= static_cast<int>(i)) r.ok = false;
        t.nodes_.push_back(std::move(n));
    }
    const std::uint32_t samples = r.U32();
    // A sample takes at least four bytes of time and one mask byte a node: with 20 nodes, 2400
    // bytes can hold no more than 100 samples, and a larger count is refused before any are read.
    if (!r.ok || samples > r.left() / (4 + count)) r.ok = false;
    // Carries each node's pose from sample to sample; parts the mask leaves out keep their earlier
    // value.
    std::vector<Stored> last(t.nodes_.size());
    for (std::uint32_t s = 0; s < samples && r.ok; ++s) {
        const float time = r.F32();
        if (!std::isfinite(time) || (!t.times_.empty() && time < t.times_.back())) r.ok = false;
        t.times_.push_back(time);
        for (std::size_t i = 0; i < t.nodes_.size() && r.ok; ++i) {
            const std::uint8_t mask = r.U8();
            // The first sample must say everything.
            if (s == 0 && (mask & (kPos | kRot | kScale | kActive)) != (kPos | kRot | kScale | kActive))
                r.ok = false;
            Stored& st = last[i];
            if (mask & kPos) {
                if (i == 0) {
                    st.x = static_cast<std::int32_t>(r.U32());
                    st.y = static_cast<std::int32_t>(r.U32());
                } else {
                    st.x = static_cast<std::int16_t>(r.U16());
                    st.y = static_cast<std::int16_t>(r.U16());
                }
            }
            if (mask & kRot) st.rot = static_cast<std::int16_t>(r.U16());
            if (mask & kScale) {
                st.sx = static_cast<std::int16_t>(r.U16());
                st.sy = static_cast<std::int16_t>(r.U16());
            }
            if (mask & kActive) st.active = mask & kActiveOn;
            // Below the root a whole number over 1024 is always finite, but the root's raw bits
            // can spell an infinity or a NaN, so the position is checked once unpacked.
            const Pose p = Load(st, i == 0);
            if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y)) r.ok = false;
            t.poses_.push_back(st);
        }
    }
    // Bytes left over count as damage too: the track must fill its section exactly.
    if (!r.ok || r.left() != 0) {
        error = "damaged ghost track";
        return false;
    }
    t.rows_.resize(2 * t.nodes_.size());  // before the ghost's first frame
    out = std::move(t);
    return true;
}
