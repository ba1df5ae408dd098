/*
 * Holds the settings of a revolute joint and asks the scene's physics world to make or drop the
 * Box2D joint; nothing here creates it. Enabling queues the component and disabling removes it,
 * while changes to the connected body, anchors or collision flag go through Rebuild, which does
 * both. Limits are written straight to the live joint instead. joint_ can be null while the
 * component is enabled, so code that uses it checks first.
 */
#include "platform/physics/HingeJoint2D.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <box2d/b2_revolute_joint.h>

#include <algorithm>

SUNDOWN_REGISTER_COMPONENT(HingeJoint2D);

namespace {

// Every joint, so a destroyed body can be cleared from joints that are switched off too.
std::vector<HingeJoint2D*>& AllJoints() {
    static std::vector<HingeJoint2D*> joints;
    return joints;
}

}  // namespace

HingeJoint2D::HingeJoint2D() { AllJoints().push_back(this); }

HingeJoint2D::~HingeJoint2D() {
    // world_ is still set here if OnDisable has not run before destruction.
    if (world_) world_->RemoveJoint(*this);
    std::erase(AllJoints(), this);
}

void HingeJoint2D::ForgetBody(const Rigidbody2D& body) {
    for (HingeJoint2D* j : AllJoints()) {
        // Only the address is compared, so nothing is read from the body that is going away.
        if (j->connectedBody_ != &body) continue;
        j->connectedBody_ = nullptr;  // pins to the world from now on, as a joint without one does
        j->Rebuild();
    }
}

void HingeJoint2D::OnEnable() {
    world_ = &PhysicsWorld2D::Of(gameObject().scene());
    world_->QueueJoint(*this);
}

void HingeJoint2D::OnDisable() {
    if (!world_) return;
    world_->RemoveJoint(*this);
    world_ = nullptr;
}

void HingeJoint2D::Rebuild() {
    // A disabled joint needs no rebuild: OnEnable queues it later with the fields as they are
    // then.
    if (!world_ || !isActiveAndEnabled()) return;
    // The new joint measures its angle and limits from the pose at that time, so a rebuild also
    // moves the zero of jointAngle().
    world_->RemoveJoint(*this);
    world_->QueueJoint(*this);
}

void HingeJoint2D::SetConnectedBody(Rigidbody2D* body) {
    if (body && &body->gameObject() == &gameObject()) {
        Log::Error("HingeJoint2D cannot connect its body to itself; set another body or none.",
                   &gameObject());
        return;
    }
    connectedBody_ = body;
    Rebuild();
}

void HingeJoint2D::SetAnchor(Vec2 local) {
    if (!Mathf::IsFinite(local)) {
        Log::Error(fmt::format("HingeJoint2D anchor ({}, {}) is not finite; ignored.", local.x, local.y),
                   &gameObject());
        return;
    }
    anchor_ = local;
    Rebuild();
}

void HingeJoint2D::SetConnectedAnchor(Vec2 p) {
    if (!Mathf::IsFinite(p)) {
        Log::Error(fmt::format("HingeJoint2D connected anchor ({}, {}) is not finite; ignored.", p.x, p.y),
                   &gameObject());
        return;
    }
    connectedAnchor_ = p;
    // Left on, this would have the given point replaced by one computed from anchor_ when the
    // joint is made.
    autoConfigureConnectedAnchor_ = false;
    Rebuild();
}

void HingeJoint2D::SetAutoConfigureConnectedAnchor(bool on) {
    autoConfigureConnectedAnchor_ = on;
    Rebuild();
}

void HingeJoint2D::SetUseLimits(bool on) {
    useLimits_ = on;
    ApplyLimits();
}

void HingeJoint2D::SetLimits(JointAngleLimits2D limits) {
    if (!std::isfinite(limits.min) || !std::isfinite(limits.max) || limits.min > limits.max) {
        Log::Error(fmt::format("HingeJoint2D limits [{}, {}] need finite values with min <= max; ignored.",
                               limits.min, limits.max),
                   &gameObject());
        return;
    }
    limits_ = limits;
    ApplyLimits();
}

void HingeJoint2D::ApplyLimits() {
    if (!joint_) return;
    auto* j = static_cast<b2RevoluteJoint*>(joint_);
    // Describe hands limits_ to Fields without the checks in SetLimits, so the range is tested
    // again; Box2D asserts that lower <= upper. A bad range switches the limit off and leaves the
    // joint's previous angles in place. Box2D takes radians: -45 to 45 degrees becomes about
    // -0.785 to 0.785.
    const bool valid = std::isfinite(limits_.min) && std::isfinite(limits_.max) && limits_.min <= limits_.max;
    j->EnableLimit(useLimits_ && valid);
    if (valid) j->SetLimits(limits_.min * kDeg2Rad, limits_.max * kDeg2Rad);
}

void HingeJoint2D::SetEnableCollision(bool on) {
    // Setting the same value again must not rebuild, as that would restart the angle from the
    // current pose.
    if (enableCollision_ == on) return;
    enableCollision_ = on;
    Rebuild();
}

Rigidbody2D* HingeJoint2D::attachedRigidbody() const { return gameObject().GetComponent<Rigidbody2D>(); }

float HingeJoint2D::jointAngle() const {
    return joint_ ? static_cast<b2RevoluteJoint*>(joint_)->GetJointAngle() * kRad2Deg : 0.0f;
}

void HingeJoint2D::Describe(Fields& f) {
    f("connectedBody", connectedBody_);
    f("anchor", anchor_);
    f("connectedAnchor", connectedAnchor_);
    f("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor_);
    f("useLimits", useLimits_);
    f("limits", limits_);
    f("enableCollision", enableCollision_);
    f.Property("jointAngle", jointAngle());
    f.Property("inWorld", IsInWorld());
}
