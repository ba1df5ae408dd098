/*
 * Keeps a collider's settings and passes changes on to the PhysicsWorld2D that holds its shapes.
 * OnEnable finds the world and queues the collider; OnDisable takes it out and clears world_,
 * which the setters test before calling the world. A setter used while world_ is null therefore
 * just stores its value, to be read when the shapes are next built.
 */
#include "platform/physics/Collider2D.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/physics/PhysicsMaterial2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <box2d/b2_fixture.h>

Collider2D::~Collider2D() {
    // OnDisable has normally taken it out already; this covers a world-less teardown.
    if (world_) world_->RemoveCollider(*this, false);
}

void Collider2D::OnEnable() {
    world_ = &PhysicsWorld2D::Of(gameObject().scene());
    world_->QueueCollider(*this);
}

void Collider2D::OnDisable() {
    if (!world_) return;
    world_->RemoveCollider(*this, false);
    world_ = nullptr;
}

void Collider2D::SetTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    // Contacts change kind: end the old ones (with exits) and start afresh.
    if (world_ && (IsInWorld() || pending_)) world_->RemoveCollider(*this, true);
}

void Collider2D::SetOffset(Vec2 offset) {
    if (!Mathf::IsFinite(offset)) {
        Log::Error(fmt::format("{} offset ({}, {}) is not finite; keeping ({}, {}).", TypeName(), offset.x,
                               offset.y, offset_.x, offset_.y),
                   &gameObject());
        return;
    }
    offset_ = offset;
    GeometryChanged();
}

float Collider2D::friction() const { return sharedMaterial_ ? sharedMaterial_->friction : friction_; }
float Collider2D::bounciness() const { return sharedMaterial_ ? sharedMaterial_->bounciness : bounciness_; }

// While a shared material is assigned the value is stored, but friction() goes on returning the
// material's.
void Collider2D::SetFriction(float friction) {
    if (!(friction >= 0) || !std::isfinite(friction)) {
        Log::Error(fmt::format("{} friction {} must be finite and not negative; keeping {}.", TypeName(),
                               friction, friction_),
                   &gameObject());
        return;
    }
    friction_ = friction;
    // Without fixtures there is nothing to refresh yet.
    if (world_ && IsInWorld()) world_->RefreshMaterial(*this);
}

void Collider2D::SetBounciness(float bounciness) {
    if (!(bounciness >= 0) || !std::isfinite(bounciness)) {
        Log::Error(fmt::format("{} bounciness {} must be finite and not negative; keeping {}.", TypeName(),
                               bounciness, bounciness_),
                   &gameObject());
        return;
    }
    bounciness_ = bounciness;
    if (world_ && IsInWorld()) world_->RefreshMaterial(*this);
}

void Collider2D::SetSharedMaterial(const PhysicsMaterial2D* material) {
    // Just the pointer is kept, so the material must outlive its use here. Null brings back the
    // collider's own friction and bounciness.
    sharedMaterial_ = material;
    if (world_ && IsInWorld()) world_->RefreshMaterial(*this);
}

Transform& Collider2D::reportedTransform() const { return body_ ? body_->transform() : transform(); }

bool Collider2D::OverlapPoint(Vec2 p) const {
    if (!Mathf::IsFinite(p)) return false;
    // A collider may have several fixtures, and a point in one of them is enough. With no
    // fixtures, as before it is built, the answer is false.
    for (const b2Fixture* f : fixtures_)
        if (f->TestPoint({p.x, p.y})) return true;
    return false;
}

void Collider2D::GeometryChanged() {
    // Also retries a collider whose earlier shape was refused.
    if (world_ && isActiveAndEnabled()) world_->ReshapeCollider(*this);
}

void Collider2D::Describe(Fields& f) {
    f("isTrigger", isTrigger_);
    f("offset", offset_);
    f("friction", friction_);
    f("bounciness", bounciness_);
    f("sharedMaterial", sharedMaterial_);
    f.Property("inWorld", IsInWorld());
}
