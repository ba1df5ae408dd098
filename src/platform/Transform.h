#pragma once
// Position, rotation about z and scale of a scene object, local to its parent. The game is planar:
// rotation is one angle in degrees; z only orders depth. World values follow the parent chain.
#include "platform/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

class SceneObject;
class Transform;

// A turn about a point and a shift in the plane: p -> to + R(degrees) (p - from).
struct PlaneMove {
    Vec2 from{}, to{};
    float c = 1, s = 0;  // cosine and sine of the turn
    bool identity = true;

    Vec2 Apply(Vec2 p) const {
        if (identity) return p;
        const Vec2 d = p - from;
        return {to.x + d.x * c - d.y * s, to.y + d.x * s + d.y * c};
    }
};

// Something that shows an object somewhere other than where it is: a moving body blending between
// its physics steps (Rigidbody2D's interpolation).
class ShownPoseSource {
public:
    // The world pose (position, degrees) to draw the object at this frame in place of its own; false
    // when it is drawn where it is.
    virtual bool ShownPose(Vec2& position, float& degrees) const = 0;

protected:
    ~ShownPoseSource() = default;
};

// Keeps something in step with a transform (physics: a body or a collider) without looking at every
// transform it keeps each step: the watch joins its keeper's list the first time the transform
// changes (it or an ancestor moves, or its object's layer changes) after the keeper last took it
// off, so a level at rest gives the keeper nothing to look at.
class TransformWatch {
public:
    struct List {
        std::vector<TransformWatch*> entries;  // null where a listed watch stopped
        bool muted = false;                    // the keeper is writing changes it knows of itself
    };
    TransformWatch() = default;
    TransformWatch(const TransformWatch&) = delete;
    TransformWatch& operator=(const TransformWatch&) = delete;
    ~TransformWatch() { Stop(); }

    void Start(Transform& t, List& list);  // stops watching what it watched before
    void Stop();
    bool listed() const { return slot_ >= 0; }
    void Enlist() {
        if (listed() || quiet_ || !list_ || list_->muted) return;
        slot_ = static_cast<int>(list_->entries.size());
        list_->entries.push_back(this);
    }
    // The keeper took it off (and drops its entry) or moved its entry to `slot`.
    void Unlist();
    void Relist(int slot) { slot_ = slot; }
    // While quiet, changes do not list it: its keeper is making them itself, or does not follow
    // the transform for now.
    void SetQuiet(bool on);
    bool quiet() const { return quiet_; }

private:
    friend class Transform;
    Transform* transform_ = nullptr;
    TransformWatch* next_ = nullptr;  // the next watch of the same transform
    List* list_ = nullptr;
    int slot_ = -1;  // index in the list's entries while listed
    bool quiet_ = false;
};

class Transform {
public:
    explicit Transform(SceneObject& owner) : object_(&owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& gameObject() const { return *object_; }

    Vec3 localPosition() const { return localPosition_; }
    float localRotation() const { return localRotation_; }  // degrees about z
    Vec3 localScale() const { return localScale_; }
    // Inline: animation writes many of these a frame, most to a subtree already told of a change.
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        if (!fresh_) TouchNow();
    }
    void SetLocalRotation(float degrees) {
        localRotation_ = degrees;
        if (!fresh_) TouchNow();
    }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        if (!fresh_) TouchNow();
    }
    // All three at once: one change (one walk of the subtree) instead of three.
    void SetLocalPose(Vec3 position, float degrees, Vec3 scale) {
        localPosition_ = position;
        localRotation_ = degrees;
        localScale_ = scale;
        if (!fresh_) TouchNow();
    }

    // World values: the rotation in degrees about z, the scale the product of the scales up the chain.
    Vec3 position() const {
        if (!(cached_ & kPosition)) WorkOutPosition();
        return worldPosition_;
    }
    float rotation() const {
        if (!(cached_ & kRotation)) WorkOutRotation();
        return worldRotation_;
    }
    Vec3 lossyScale() const {
        if (!(cached_ & kScale)) WorkOutScale();
        return worldScale_;
    }
    void SetPosition(Vec3 world);
    void SetRotation(float worldDegrees);
    void SetPositionAndRotation(Vec3 world, float worldDegrees);

    // Local axes in world space. Setting one turns the z angle so the axis points along v; a zero
    // vector leaves the rotation unchanged.
    Vec2 right() const;
    Vec2 up() const;
    void SetRight(Vec2 v);
    void SetUp(Vec2 v);

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec2 TransformDirection(Vec2 local) const;  // rotation only

    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    Transform* GetChild(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    Transform* Find(std::string_view childName) const;  // direct children only
    bool IsChildOf(const Transform& other) const;       // true for itself as well
    // Moves this transform under `newParent` (null: to the root). With worldPositionStays the world
    // position, rotation and (approximately) scale are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;

    // Where the object is drawn this frame, for draw code and whatever must sit still against what
    // is drawn (the follow camera). The same as the pose above, unless the nearest body at or above
    // this object that simulates its own motion shows a pose of its own (an interpolating one blends
    // between its last two physics steps): then this object is drawn moved along with it. Game code
    // and physics read and write the pose above.
    PlaneMove shownMove() const;  // from where the object is to where it is drawn
    Vec3 ShownPoint(Vec3 local) const;
    Vec3 shownPosition() const;  // ShownPoint({}), from the kept world position where it can be
    // Set by the body that moves this object by its own simulation (null: none).
    void SetShownPoseSource(const ShownPoseSource* source) { shownSource_ = source; }
    const ShownPoseSource* shownPoseSource() const { return shownSource_; }

    // Bumped on every change of this transform or one of its ancestors' changes seen through it;
    // physics keeps the version each body and collider last agreed with. (Changes that nobody
    // looked at in between count as one.)
    std::uint32_t version() const {
        Observed();
        return version_;
    }
    // Enlists every watch of this transform (not of its children).
    void NotifyWatches() {
        for (TransformWatch* w = watches_; w; w = w->next_) w->Enlist();
    }

private:
    friend class SceneObject;
    friend class Scene;
    friend class TransformWatch;
    // Forgets the kept world pose here and below, bumps the versions and lists the watches. A subtree
    // that nothing has looked at since its last change (no kept value, version read or watch taken
    // off the list) is left as it is: the change would do nothing more there.
    void Touch();
    void TouchNow();  // Touch of a transform that is not fresh
    // Something looked at this transform: its subtree and those of its ancestors are not fresh.
    void Observed() const {
        if (fresh_) Unfresh();
    }
    void Unfresh() const;
    // Forgets the world pose cached here and below without counting a change (a parent that goes
    // away while its children stay).
    void Unsettle();
    // Fill in the kept world values.
    void WorkOutPosition() const;
    void WorkOutRotation() const;
    void WorkOutScale() const;

    // The world pose is read back from its last computation until this transform or an ancestor
    // changes (Touch forgets it down the subtree); each value is computed by the same expression as
    // without the cache, so it has the same bits. The cosine and sine of the local and world angles
    // are kept with the angle they belong to, so a change that does not turn keeps them.
    enum : std::uint8_t { kPosition = 1, kRotation = 2, kScale = 4 };
    struct Turn {
        float degrees = 0, c = 1, s = 0;
        // `v` turned by `angle`; c and s are recomputed only for another angle than the last.
        Vec2 Apply(Vec2 v, float angle) {
            if (angle == 0) return v;
            Set(angle);
            return {v.x * c - v.y * s, v.x * s + v.y * c};
        }
        // c and s for `angle`, unless they are already.
        void Set(float angle) {
            if (!Mathf::SameBits(angle, degrees)) Recompute(angle);
        }
        void Recompute(float angle);
    };
    // TransformPoint({}) has the bits of position() unless a local coordinate is -0 or not a number
    // (the zero turned and scaled here is added to it) or the scale or turn is not finite.
    bool OriginIsPosition() const;
    mutable std::uint8_t cached_ = 0;
    // Changed, and nothing here or below looked at since (see Touch); fresh implies fresh children.
    mutable bool fresh_ = false;
    mutable float worldRotation_ = 0;
    mutable Vec3 worldPosition_{};
    mutable Vec3 worldScale_{1, 1, 1};
    mutable Turn localTurn_, worldTurn_;
    // Of a transform with a shown pose source: the turn from its pose to the shown one. Every
    // object drawn with a moving body asks for it each frame, and the turn seldom changes between.
    mutable Turn shownTurn_;

    SceneObject* object_;
    Transform* parent_ = nullptr;
    const ShownPoseSource* shownSource_ = nullptr;
    TransformWatch* watches_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    std::uint32_t version_ = 0;
};

// Points one local axis of a transform along a direction that mostly repeats (a tilt settled on a
// slope, an arm at rest): the same direction again, on a transform left turned as it was and under
// a parent turned as it was, is not written again, so the angle is not worked out again nor the
// subtree told of a change that is none.
class AxisAim {
public:
    enum class Axis { Right, Up };
    explicit AxisAim(Axis axis) : axis_(axis) {}
    void Point(Transform& t, Vec2 direction);

private:
    Axis axis_;
    const Transform* aimed_ = nullptr;
    Vec2 direction_;
    float parentRotation_ = 0, localRotation_ = 0;  // as the last write left them
};
