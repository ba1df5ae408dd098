#pragma once
// Pins this object's Rigidbody2D to a connected body (or to a fixed point in the world when there is
// none) at an anchor, letting it turn freely or within angle limits. Exists while enabled and both
// bodies exist; the joint angle and limits are measured from the pose at the moment it is made.
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

class b2Joint;
class PhysicsWorld2D;
class Rigidbody2D;

struct JointAngleLimits2D {
    float min = 0;  // degrees
    float max = 0;
    void Describe(Fields& f) {
        f("min", min);
        f("max", max);
    }
};

class HingeJoint2D : public Component {
    SUNDOWN_COMPONENT(HingeJoint2D)
public:
    HingeJoint2D();
    ~HingeJoint2D() override;

    Rigidbody2D* connectedBody() const { return connectedBody_; }
    void SetConnectedBody(Rigidbody2D* body);
    // In this object's local space.
    Vec2 anchor() const { return anchor_; }
    void SetAnchor(Vec2 local);
    // In the connected object's local space, or world space without a connected body. With
    // autoConfigureConnectedAnchor it is computed from `anchor` when the joint is made.
    Vec2 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(Vec2 p);
    bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    void SetAutoConfigureConnectedAnchor(bool on);
    bool useLimits() const { return useLimits_; }
    void SetUseLimits(bool on);
    JointAngleLimits2D limits() const { return limits_; }
    void SetLimits(JointAngleLimits2D limits);  // min <= max
    // Whether the two joined bodies still collide with each other.
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool on);

    Rigidbody2D* attachedRigidbody() const;
    bool IsInWorld() const { return joint_ != nullptr; }
    float jointAngle() const;  // degrees, own body relative to the connected one

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // A Rigidbody2D is going away: joints that name it as connected body let go of it.
    static void ForgetBody(const Rigidbody2D& body);

private:
    friend class PhysicsWorld2D;

    void Rebuild();
    void ApplyLimits();

    Rigidbody2D* connectedBody_ = nullptr;
    Vec2 anchor_{};
    Vec2 connectedAnchor_{};
    bool autoConfigureConnectedAnchor_ = true;
    bool useLimits_ = false;
    JointAngleLimits2D limits_{};
    bool enableCollision_ = false;

    PhysicsWorld2D* world_ = nullptr;
    Rigidbody2D* ownBody_ = nullptr;  // bodies the Box2D joint was made between
    Rigidbody2D* otherBody_ = nullptr;
    b2Joint* joint_ = nullptr;
    bool pending_ = false;
    int slot_ = -1;
};
