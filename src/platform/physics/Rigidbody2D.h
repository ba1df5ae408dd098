#pragma once
// A 2D rigid body: the Box2D body of its scene object. Colliders on this object and on descendants
// without a nearer body belong to it. Dynamic bodies write their object's transform after each
// physics step; writing the transform of a body from game code teleports it.
//
// Defaults: dynamic, simulated, mass 1 (set explicitly, never derived from collider area; the shapes
// only give the centre of mass and the rotational inertia, scaled to that mass), gravity scale 1,
// linear drag 0, angular drag 0.05, no interpolation. Angles and angular velocity are in degrees.
//
// Interpolation: physics steps at a fixed rate (50 Hz) while frames come at the display's, so a body
// drawn at its stepped pose moves in uneven hops (at 60 frames a second every sixth frame shows no
// movement). An interpolating body is drawn between the poses of its last two steps, by the fraction
// of the next step that has gone by (FrameClock::stepFraction): even motion, one step behind.
// Only drawing sees this (Transform::shownMove and the like, which the renderers and the follow
// camera read); game code, queries, the physics and the harness dump see the stepped pose. Moving
// the body from game code is a teleport: it is drawn where it was put at once and blends onwards
// from there, never from the old place. Objects below a body are drawn carried by it, unless they
// are moving bodies of their own.
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/Transform.h"

#include <cstdint>
#include <vector>

class b2Body;
class Collider2D;
class HingeJoint2D;
class PhysicsWorld2D;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
template <>
struct EnumNames<RigidbodyType2D> {
    static constexpr std::string_view names[] = {"Dynamic", "Kinematic", "Static"};
};

enum class RigidbodyInterpolation2D { None, Interpolate };
template <>
struct EnumNames<RigidbodyInterpolation2D> {
    static constexpr std::string_view names[] = {"None", "Interpolate"};
};

enum class ForceMode2D {
    Force,    // continuous: applied over the next physics step (changes velocity by f/m x step)
    Impulse,  // at once: changes velocity by j/m
};

class Rigidbody2D : public Component, private ShownPoseSource, private TransformWatch {
    SUNDOWN_COMPONENT(Rigidbody2D)
public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
    void SetKinematic(bool on);  // kinematic, or dynamic again

    // An unsimulated body neither moves nor touches anything; its contacts end.
    bool simulated() const { return simulated_; }
    void SetSimulated(bool on);

    float mass() const { return mass_; }
    void SetMass(float mass);  // > 0 and finite; tiny values such as 0.0001 are fine
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    float drag() const { return linearDrag_; }  // linear drag
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool on);
    // Continuous collision against other moving bodies as well as static ones (Box2D's bullet), so
    // a small, fast body such as an arrow never passes through a thin one between two steps. Costs
    // a time-of-impact search per step; off by default. Trigger colliders take no part in it.
    bool bullet() const { return bullet_; }
    void SetBullet(bool on);
    RigidbodyInterpolation2D interpolation() const { return interpolation_; }
    void SetInterpolation(RigidbodyInterpolation2D mode);

    Vec2 velocity() const;
    void SetVelocity(Vec2 v);       // wakes the body
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);

    // World pose of the body as the simulation has it.
    Vec2 position() const;
    float rotation() const;  // degrees
    Vec2 worldCenterOfMass() const;

    // Wakes the body. Ignored (no error) for bodies that forces do not move: kinematic, static or
    // unsimulated ones.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    // The continuous force accumulated for the next step; setting (0, 0) clears it.
    Vec2 totalForce() const { return pendingForce_; }
    void SetTotalForce(Vec2 force);

    bool IsAwake() const;
    void WakeUp();
    void Sleep();

    // The colliders that belong to this body right now.
    const std::vector<Collider2D*>& attachedColliders() const { return colliders_; }

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld2D;
    friend class Collider2D;
    friend class HingeJoint2D;

    bool Finite(Vec2 v, const char* what) const;
    bool Finite(float v, const char* what) const;
    bool ShownPose(Vec2& position, float& degrees) const override;

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    bool simulated_ = true;
    float mass_ = 1.0f;
    float gravityScale_ = 1.0f;
    float linearDrag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    bool bullet_ = false;
    RigidbodyInterpolation2D interpolation_ = RigidbodyInterpolation2D::None;
    // Kept while there is no Box2D body (before OnEnable), handed to it when it is made.
    Vec2 velocity_{};
    float angularVelocity_ = 0.0f;
    Vec2 pendingForce_{};

    PhysicsWorld2D* world_ = nullptr;
    b2Body* body_ = nullptr;
    std::vector<Collider2D*> colliders_;
    std::vector<HingeJoint2D*> joints_;  // joints on this body or connected to it
    std::uint32_t syncedVersion_ = 0;    // transform version the body last agreed with
    Vec2 writtenPosition_{};             // pose last written to the transform
    float writtenAngle_ = 0;             // radians
    Vec2 previousPosition_{};            // the written pose before the last step (interpolation)
    float previousAngle_ = 0;            // radians
    int interpolatingSlot_ = -1;         // index in the world's list of interpolating bodies
    int slot_ = -1;                      // index in the world's body list
    bool forceQueued_ = false;
};
