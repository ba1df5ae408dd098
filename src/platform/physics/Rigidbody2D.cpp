/*
 * Holds a body's settings and motion, and passes them to Box2D while a Box2D body exists. Setters
 * store the value first and then forward it, either straight to the body or through the world
 * where its own bookkeeping or the attached shapes are involved. Without a Box2D body the stored
 * values are all there is, and getters fall back to them or to the transform. Box2D works in
 * radians and this interface in degrees, so angles are converted at the boundary. Values that are
 * not finite are logged and dropped before they reach the simulation.
 */
#include "platform/physics/Rigidbody2D.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/PhysicsWorld2D.h"

#include <box2d/b2_body.h>

SUNDOWN_REGISTER_COMPONENT(Rigidbody2D);

Rigidbody2D::~Rigidbody2D() {
    // OnDisable clears world_, so this removal is for a body destroyed while still in the world.
    // Joints are told in both cases, since they can refer to a disabled body.
    if (world_) world_->RemoveBody(*this);
    HingeJoint2D::ForgetBody(*this);
}

void Rigidbody2D::OnEnable() {
    world_ = &PhysicsWorld2D::Of(gameObject().scene());
    world_->AddBody(*this);
}

void Rigidbody2D::OnDisable() {
    if (!world_) return;
    world_->RemoveBody(*this);
    world_ = nullptr;
}

bool Rigidbody2D::Finite(Vec2 v, const char* what) const {
    if (Mathf::IsFinite(v)) return true;
    Log::Error(fmt::format("Rigidbody2D {} ({}, {}) is not finite; ignored.", what, v.x, v.y), &gameObject());
    return false;
}

bool Rigidbody2D::Finite(float v, const char* what) const {
    if (std::isfinite(v)) return true;
    Log::Error(fmt::format("Rigidbody2D {} {} is not finite; ignored.", what, v), &gameObject());
    return false;
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (bodyType_ == type) return;
    bodyType_ = type;
    // Forces move dynamic bodies alone; a sum left here would otherwise act later, when the body
    // became dynamic again.
    if (type != RigidbodyType2D::Dynamic) pendingForce_ = {};
    if (world_ && body_) world_->ApplyBodySettings(*this);
}

void Rigidbody2D::SetKinematic(bool on) {
    // Turning it off gives a dynamic body whatever the type was, so a static one becomes dynamic
    // too.
    SetBodyType(on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

void Rigidbody2D::SetSimulated(bool on) {
    if (simulated_ == on) return;
    simulated_ = on;
    if (world_ && body_) world_->ApplyBodySettings(*this);
}

void Rigidbody2D::SetMass(float mass) {
    // Written as a negated comparison so that NaN is refused as well; `mass <= 0` would be false
    // for it.
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::Error(fmt::format("Rigidbody2D mass {} must be positive and finite; keeping {}.", mass, mass_),
                   &gameObject());
        return;
    }
    mass_ = mass;
    // Goes through the world because the rotational inertia, which comes from the shapes, has to
    // be scaled to the new mass.
    if (world_ && body_) world_->ApplyMass(*this);
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!Finite(scale, "gravity scale")) return;
    gravityScale_ = scale;
    if (body_) body_->SetGravityScale(scale);
}

void Rigidbody2D::SetDrag(float drag) {
    // Zero is allowed here, unlike for mass, and means no damping.
    if (!(drag >= 0) || !std::isfinite(drag)) {
        Log::Error(fmt::format("Rigidbody2D drag {} must be finite and not negative; keeping {}.", drag,
                               linearDrag_),
                   &gameObject());
        return;
    }
    linearDrag_ = drag;
    if (body_) body_->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    if (!(drag >= 0) || !std::isfinite(drag)) {
        Log::Error(fmt::format("Rigidbody2D angular drag {} must be finite and not negative; keeping {}.",
                               drag, angularDrag_),
                   &gameObject());
        return;
    }
    angularDrag_ = drag;
    if (body_) body_->SetAngularDamping(drag);
}

void Rigidbody2D::SetFreezeRotation(bool on) {
    if (freezeRotation_ == on) return;
    freezeRotation_ = on;
    if (world_ && body_) world_->ApplyBodySettings(*this);
}

void Rigidbody2D::SetBullet(bool on) {
    bullet_ = on;
    if (body_) body_->SetBullet(on);
}

void Rigidbody2D::SetInterpolation(RigidbodyInterpolation2D mode) {
    if (interpolation_ == mode) return;
    interpolation_ = mode;
    if (world_ && body_) world_->ApplyInterpolation(*this);
}

bool Rigidbody2D::ShownPose(Vec2& position, float& degrees) const {
    // The field as well as the list: an edit of the field alone (the overlay's field panel) turns it off.
    if (interpolatingSlot_ < 0 || interpolation_ != RigidbodyInterpolation2D::Interpolate || !world_)
        return false;
    // Moved by game code since the step: drawn where it was put (the next step takes it from there).
    if (transform().version() != syncedVersion_) return false;
    const float f = world_->scene().engine().clock().stepFraction();
    // Runs from the old pose at fraction 0 towards the latest one: with x going from 2 to 3 and a
    // fraction of 0.25, the body is drawn at 2.25. The angle blends the same way in radians and is
    // converted last.
    position = previousPosition_ + (writtenPosition_ - previousPosition_) * f;
    degrees = (previousAngle_ + (writtenAngle_ - previousAngle_) * f) * kRad2Deg;
    return true;
}

Vec2 Rigidbody2D::velocity() const {
    // While a Box2D body exists its value counts, because steps and impulses change it without
    // touching velocity_, which holds what was last set here.
    if (!body_) return velocity_;
    const b2Vec2& v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (!Finite(v, "velocity")) return;
    velocity_ = v;
    if (!body_ || bodyType_ == RigidbodyType2D::Static) return;
    body_->SetLinearVelocity({v.x, v.y});
    // Setting zero stops the body without waking it if it sleeps.
    if (v.x != 0 || v.y != 0) body_->SetAwake(true);
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!Finite(degreesPerSecond, "angular velocity")) return;
    // Stored even when the next check returns, so a static or fixed-rotation body keeps the number
    // without turning.
    angularVelocity_ = degreesPerSecond;
    // Box2D would still turn a fixed-rotation body by a velocity set directly.
    if (!body_ || bodyType_ == RigidbodyType2D::Static || freezeRotation_) return;
    body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
    if (degreesPerSecond != 0) body_->SetAwake(true);
}

Vec2 Rigidbody2D::position() const {
    if (!body_) return transform().position().xy();
    const b2Vec2& p = body_->GetPosition();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const { return body_ ? body_->GetAngle() * kRad2Deg : transform().rotation(); }

Vec2 Rigidbody2D::worldCenterOfMass() const {
    if (!body_) return position();
    const b2Vec2& c = body_->GetWorldCenter();
    return {c.x, c.y};
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!Finite(force, mode == ForceMode2D::Force ? "force" : "impulse")) return;
    // Checked before either mode, so a body that forces do not move gathers nothing to be released
    // later.
    if (bodyType_ != RigidbodyType2D::Dynamic || !simulated_) return;
    if (mode == ForceMode2D::Impulse) {
        if (body_) {
            body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
        } else {
            // With no Box2D body yet, the impulse becomes a change of the starting velocity: (4,
            // 0) on mass 2 adds (2, 0).
            velocity_ += force / mass_;
        }
        return;
    }
    // Calls add up until the world takes the sum: (3, 0) and then (1, 2) leave (4, 2). Without a
    // Box2D body the sum waits here and nothing is queued.
    pendingForce_ += force;
    if (body_) body_->SetAwake(true);
    if (world_ && body_) world_->QueueForce(*this);
}

void Rigidbody2D::SetTotalForce(Vec2 force) {
    if (!Finite(force, "force")) return;
    // Replaces the sum where AddForce adds to it, so (0, 0) cancels what was gathered and needs no
    // queueing.
    pendingForce_ = force;
    if (world_ && body_ && (force.x != 0 || force.y != 0)) world_->QueueForce(*this);
}

bool Rigidbody2D::IsAwake() const { return body_ && body_->IsAwake(); }

void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

void Rigidbody2D::Sleep() {
    if (body_) body_->SetAwake(false);
}

void Rigidbody2D::Describe(Fields& f) {
    // These hand over the fields themselves, so an edit made through them bypasses the setters;
    // ShownPose checks interpolation_ for that reason.
    f("bodyType", bodyType_);
    f("simulated", simulated_);
    f("mass", mass_);
    f("gravityScale", gravityScale_);
    f("drag", linearDrag_);
    f("angularDrag", angularDrag_);
    f("freezeRotation", freezeRotation_);
    f("bullet", bullet_);
    f("interpolation", interpolation_);
    // These pass the getters' results, so they show the live Box2D state and not the stored
    // starting values.
    f.Property("velocity", velocity());
    f.Property("angularVelocity", angularVelocity());
    f.Property("awake", IsAwake());
}
