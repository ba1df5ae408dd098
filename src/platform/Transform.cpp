/*
 * Converts between local and world values by walking the parent chain, and keeps each world
 * position, rotation and scale until a change forgets it. A write goes through Touch, which clears
 * the kept values down the subtree, bumps versions and puts watches on their keepers' lists. The
 * subtree is then fresh, and further writes skip the walk until a world value or version is read
 * or a watch is taken off its list. Whatever keeps a value or waits for the next change must
 * therefore call Observed, or that change passes it by.
 */
#include "platform/Transform.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

Vec2 Rotate(Vec2 v, float degrees) {
    if (degrees == 0) return v;  // most objects are not turned: no trig on every point read
    float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A zero scale has no inverse; the coordinate becomes 0 instead of infinity or NaN.
float SafeDiv(float a, float b) { return b != 0 ? a / b : 0.0f; }

// Unlike ==, this tells 0 from -0 and finds a NaN equal to itself when the bits match.
bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

// The same cosine and sine as Rotate's for the same angle (and Apply the same turn).
void Transform::Turn::Recompute(float angle) {
    degrees = angle;
    float r = angle * kDeg2Rad;
    c = std::cos(r);
    s = std::sin(r);
}

// Takes the nearest transform at or above this one that has a source, and moves everything below
// it rigidly. With the source's transform at (2, 0) shown at (3, 0) and no turn, a point at (2, 1)
// is drawn at (3, 1).
PlaneMove Transform::shownMove() const {
    const Transform* t = this;
    while (t && !t->shownSource_) t = t->parent_;
    Vec2 p;
    float degrees;
    if (!t || !t->shownSource_->ShownPose(p, degrees)) return {};
    // The turn's cosine and sine are kept on the source's transform.
    PlaneMove m;
    m.from = t->position().xy();
    m.to = p;
    const float turn = degrees - t->rotation();
    if (turn != 0) {
        t->shownTurn_.Set(turn);
        m.c = t->shownTurn_.c;
        m.s = t->shownTurn_.s;
    }
    // Lets Apply hand the point back untouched; subtracting from and adding to could round it.
    m.identity = turn == 0 && m.from.x == m.to.x && m.from.y == m.to.y;
    return m;
}

Vec3 Transform::ShownPoint(Vec3 local) const {
    const Vec3 w = TransformPoint(local);
    const Vec2 p = shownMove().Apply(w.xy());
    return {p.x, p.y, w.z};
}

bool Transform::OriginIsPosition() const {
    // v == v fails for NaN. A -0 is refused because adding the +0 of a scaled origin turns it into
    // +0.
    const auto plain = [](float v) { return v == v && !(v == 0 && std::signbit(v)); };
    return plain(localPosition_.x) && plain(localPosition_.y) && plain(localPosition_.z) &&
           Mathf::IsFinite(localScale_) && std::isfinite(localRotation_);
}

Vec3 Transform::shownPosition() const {
    const Vec3 w = OriginIsPosition() ? position() : TransformPoint({});
    const Vec2 p = shownMove().Apply(w.xy());
    return {p.x, p.y, w.z};
}

// Stop unlinks the head watch, so the loop ends, and clears its pointer to this transform, so no
// watch is left pointing here.
Transform::~Transform() {
    while (watches_) watches_->Stop();
}

void TransformWatch::Start(Transform& t, List& list) {
    Stop();
    transform_ = &t;
    list_ = &list;
    next_ = t.watches_;
    t.watches_ = this;
    t.Observed();  // not listed yet: the next change must list it
}

// Leaves the keeper's entries alone. The transform must stop being fresh here, or its next change
// would skip the walk that lists this watch again.
void TransformWatch::Unlist() {
    slot_ = -1;
    if (transform_) transform_->Observed();
}

void TransformWatch::SetQuiet(bool on) {
    quiet_ = on;
    if (!on && transform_) transform_->Observed();  // the next change must list it
}

void TransformWatch::Stop() {
    if (!transform_) return;
    // Nulled rather than erased, so the slots held by the other listed watches still match their
    // entries.
    if (listed()) list_->entries[static_cast<std::size_t>(slot_)] = nullptr;
    slot_ = -1;
    // Follows the links themselves, so the first watch is removed the same way as a later one.
    TransformWatch** link = &transform_->watches_;
    while (*link != this) link = &(*link)->next_;
    *link = next_;
    next_ = nullptr;
    transform_ = nullptr;
    list_ = nullptr;
}

void Transform::Touch() {
    if (fresh_) return;
    TouchNow();
}

// Ends fresh only if each watch here is listed or quiet and each child is fresh. A child already
// fresh returns at once from Touch, which spares its subtree.
void Transform::TouchNow() {
    ++version_;
    cached_ = 0;
    bool fresh = true;
    for (TransformWatch* w = watches_; w; w = w->next_) {
        w->Enlist();
        fresh = fresh && (w->listed() || w->quiet_);  // a muted list does not take it: try again
    }
    for (Transform* c : children_) {
        c->Touch();
        fresh = fresh && c->fresh_;
    }
    fresh_ = fresh;
}

// Can stop at the first transform that is not fresh: a fresh parent has only fresh children, so
// its ancestors are not fresh either.
void Transform::Unfresh() const {
    for (const Transform* t = this; t && t->fresh_; t = t->parent_) t->fresh_ = false;
}

void Transform::Unsettle() {
    cached_ = 0;
    for (Transform* c : children_) c->Unsettle();
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    // Up the chain in a loop: each level scales, turns and shifts the point as its own.
    Vec3 p = local;
    for (const Transform* t = this; t; t = t->parent_) {
        // With scale 2, a 90 degree turn and position (10, 0), the point (1, 0) becomes (2, 0),
        // then about (0, 2), then (10, 2).
        const Vec3 v = Vec3::Scale(p, t->localScale_);
        const Vec2 r = t->localTurn_.Apply(v.xy(), t->localRotation_);
        p = {r.x + t->localPosition_.x, r.y + t->localPosition_.y, v.z + t->localPosition_.z};
    }
    return p;
}

// Undoes the outermost level first, and within a level the shift, then the turn, then the scale.
// An axis scaled by 0 comes back as 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p -= localPosition_;
    Vec2 r = Rotate(p.xy(), -localRotation_);
    return {SafeDiv(r.x, localScale_.x), SafeDiv(r.y, localScale_.y), SafeDiv(p.z, localScale_.z)};
}

Vec2 Transform::TransformDirection(Vec2 local) const { return worldTurn_.Apply(local, rotation()); }

// Observed clears fresh up the chain, so a later change here or in an ancestor walks down and
// forgets the value kept now.
void Transform::WorkOutPosition() const {
    Observed();
    worldPosition_ = parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
    cached_ |= kPosition;
}

void Transform::WorkOutRotation() const {
    Observed();
    // The sum is not wrapped: 350 under a parent at 20 reads as 370.
    worldRotation_ = parent_ ? parent_->rotation() + localRotation_ : localRotation_;
    cached_ |= kRotation;
}

void Transform::WorkOutScale() const {
    Observed();
    worldScale_ = parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
    cached_ |= kScale;
}

void Transform::SetPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    Touch();
}

void Transform::SetRotation(float worldDegrees) {
    // A world angle of 30 under a parent at 90 is stored as -60.
    localRotation_ = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
    Touch();
}

void Transform::SetPositionAndRotation(Vec3 world, float worldDegrees) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    localRotation_ = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
    Touch();
}

Vec2 Transform::right() const { return worldTurn_.Apply({1, 0}, rotation()); }
Vec2 Transform::up() const { return worldTurn_.Apply({0, 1}, rotation()); }

void Transform::SetRight(Vec2 v) {
    if (v.x == 0 && v.y == 0) return;
    SetRotation(std::atan2(v.y, v.x) * kRad2Deg);
}

void Transform::SetUp(Vec2 v) {
    if (v.x == 0 && v.y == 0) return;
    // Up lies 90 degrees ahead of right, so (0, 1) gives 0 and (1, 0) gives -90.
    SetRotation(std::atan2(v.y, v.x) * kRad2Deg - 90.0f);
}

Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_)
        if (c->gameObject().name == childName) return c;
    return nullptr;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // A cycle would keep the loops up the parent chain from ending. This also refuses the
    // transform itself as its parent.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("Cannot parent an object under itself or one of its children.", object_);
        return;
    }
    if (newParent && &newParent->gameObject().scene() != &object_->scene()) {
        Log::Error("Cannot parent an object under an object of another scene.", object_);
        return;
    }
    // Read before relinking, while the old parent still defines them. A kept world value also
    // means this transform is not fresh, so the Touch below does its full walk.
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec3 worldScale = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
        parent_->Observed();  // a child that may not be fresh
    }
    if (worldPositionStays) {
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // Divided axis by axis: world scale 2 under a parent scale of 4 is stored as 0.5, and
        // under 0 as 0.
        localScale_ = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
        localRotation_ = parent_ ? worldRot - parent_->rotation() : worldRot;
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    }
    Touch();
    // A root has no parent to switch it off, so it is refreshed as if under an active one.
    object_->RefreshActive(parent_ ? parent_->gameObject().activeInHierarchy() : true);
}

void AxisAim::Point(Transform& t, Vec2 direction) {
    const float parentRotation = t.parent() ? t.parent()->rotation() : 0.0f;
    if (aimed_ == &t && Mathf::SameBits(direction, direction_) && SameBits(parentRotation, parentRotation_) &&
        SameBits(t.localRotation(), localRotation_))
        return;
    if (axis_ == Axis::Right) t.SetRight(direction);
    else t.SetUp(direction);
    aimed_ = &t;
    direction_ = direction;
    parentRotation_ = parentRotation;
    // Read back after the write, so a turn made by anyone else shows up as a difference and the
    // next call aims again.
    localRotation_ = t.localRotation();
}
