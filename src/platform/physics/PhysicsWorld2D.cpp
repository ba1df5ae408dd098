#include "platform/physics/PhysicsWorld2D.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/physics/BodyMass.h"
#include "platform/physics/Box2DConvert.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/ShapeList.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace {

b2BodyType ToBox2D(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
        default: return b2_dynamicBody;
    }
}

// Position and angle (radians) of a transform in the world.
struct Pose {
    Vec2 p;
    float angle;
    bool Finite() const { return Mathf::IsFinite(p) && std::isfinite(angle); }
};

Pose PoseOf(const Transform& t) { return {t.position().xy(), t.rotation() * kDeg2Rad}; }

Vec2 Rotate(Vec2 v, float c, float s) { return {v.x * c - v.y * s, v.x * s + v.y * c}; }

// True when the transform's world map is its world rotation times its lossy scale: no ancestor
// mirrors it or scales it unevenly under a turn.
bool PlainlyScaled(const Transform& t) {
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        const Vec3 s = p->localScale();
        if (!(s.x > 0) || s.x != s.y) return false;
    }
    return true;
}

// Maps the transform's local space into the frame at `frame` (a body's origin and angle), so that
// nested positions, rotations and scales all land in the body's shapes.
ShapeMap LocalToFrame(const Transform& t, const Pose& frame) {
    const Vec2 o = t.TransformPoint({0, 0, 0}).xy();
    const Vec2 x = t.TransformPoint({1, 0, 0}).xy() - o;
    const Vec2 y = t.TransformPoint({0, 1, 0}).xy() - o;
    const float c = std::cos(-frame.angle), s = std::sin(-frame.angle);
    return {Rotate(x, c, s), Rotate(y, c, s), Rotate(o - frame.p, c, s)};
}

// The map for a collider whose body frame is `frameObject`'s pose. On the body's own object it is
// just the scale, exactly: no rounding from turning there and back.
ShapeMap MapFor(const Transform& collider, const Transform& frameObject, const Pose& frame) {
    if (&collider == &frameObject && PlainlyScaled(collider)) {
        const Vec3 s = collider.lossyScale();
        return {{s.x, 0}, {0, s.y}, {0, 0}};
    }
    return LocalToFrame(collider, frame);
}

Vec2 ToLocal(const Pose& frame, Vec2 world) {
    return Rotate(world - frame.p, std::cos(-frame.angle), std::sin(-frame.angle));
}

}  // namespace

// --- Box2D callbacks --------------------------------------------------------------------------------

class PhysicsWorld2D::Callbacks : public b2ContactListener,
                                  public b2ContactFilter,
                                  public b2DestructionListener {
public:
    explicit Callbacks(PhysicsWorld2D& w) : w_(w) {}
    void BeginContact(b2Contact* c) override { w_.contacts_.Begin(c, w_.stepIndex_); }
    void EndContact(b2Contact* c) override { w_.contacts_.End(c); }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return w_.ShouldCollide(a, b); }
    // We take joints and fixtures out before their bodies go; these only guard against a stale pointer.
    void SayGoodbye(b2Joint* joint) override {
        auto* j = reinterpret_cast<HingeJoint2D*>(joint->GetUserData().pointer);
        if (j && j->joint_ == joint) j->joint_ = nullptr;
    }
    void SayGoodbye(b2Fixture* fixture) override {
        w_.queries_.ShapesChanged();
        if (Collider2D* c = ColliderOf(fixture)) std::erase(c->fixtures_, fixture);
    }

private:
    PhysicsWorld2D& w_;
};

// --- World ------------------------------------------------------------------------------------------

PhysicsWorld2D::PhysicsWorld2D(Scene& scene) : scene_(&scene), queries_(*this) {
    scene.engine().Module<PhysicsModule>();
    callbacks_ = std::make_unique<Callbacks>(*this);
    world_ = std::make_unique<b2World>(B2(Physics2D::gravity()));
    world_->SetContactListener(callbacks_.get());
    world_->SetContactFilter(callbacks_.get());
    world_->SetDestructionListener(callbacks_.get());
    // Forces are cleared after the steps that had some (see Step), not by a walk over every body.
    world_->SetAutoClearForces(false);
    b2BodyDef ground;
    ground_ = world_->CreateBody(&ground);
    matrixVersion_ = Layers::MatrixVersion();
}

PhysicsWorld2D::~PhysicsWorld2D() {
    // The scene destroys its objects before its services, so whatever is still registered here has
    // moved to another scene (kept across loads): it carries on in that scene's world.
    std::vector<Collider2D*> colliders = colliders_;
    colliders.insert(colliders.end(), pendingColliders_.begin(), pendingColliders_.end());
    colliders.insert(colliders.end(), refused_.begin(), refused_.end());
    std::vector<HingeJoint2D*> joints = joints_;
    joints.insert(joints.end(), pendingJoints_.begin(), pendingJoints_.end());
    std::vector<Rigidbody2D*> bodies = bodies_;
    for (Collider2D* c : colliders) {
        RemoveCollider(*c, false);
        c->world_ = nullptr;
    }
    for (HingeJoint2D* j : joints) {
        RemoveJoint(*j);
        j->world_ = nullptr;
    }
    for (Rigidbody2D* rb : bodies) {
        RemoveBody(*rb);
        rb->world_ = nullptr;
    }
    auto elsewhere = [this](Component& c) {
        return c.isActiveAndEnabled() && &c.gameObject().scene() != scene_;
    };
    for (Rigidbody2D* rb : bodies)
        if (elsewhere(*rb)) rb->OnEnable();
    for (Collider2D* c : colliders)
        if (elsewhere(*c)) c->OnEnable();
    for (HingeJoint2D* j : joints)
        if (elsewhere(*j)) j->OnEnable();
    world_.reset();
}

void PhysicsWorld2D::ApplyGravity() { world_->SetGravity(B2(Physics2D::gravity())); }

void PhysicsWorld2D::Step(float dt) {
    if (stepping_) {
        Log::Error("PhysicsWorld2D::Step called from inside a physics step; ignored.");
        return;
    }
    if (!(dt > 0) || !std::isfinite(dt)) return;
    FlushPending();
    if (matrixVersion_ != Layers::MatrixVersion()) {
        matrixVersion_ = Layers::MatrixVersion();
        RefilterAll();
    }
    SyncIn();
    for (Rigidbody2D* rb : interpolating_) {
        rb->previousPosition_ = rb->writtenPosition_;
        rb->previousAngle_ = rb->writtenAngle_;
    }
    ++stepIndex_;
    stepping_ = true;
    world_->Step(dt, Physics2D::velocityIterations(), Physics2D::positionIterations());
    // Only SyncIn hands Box2D forces; without any since the last clear, every body's are zero
    // already (and Box2D's walk over all bodies, the unsimulated ones too, would change nothing).
    if (forcesGiven_) {
        world_->ClearForces();
        forcesGiven_ = false;
    }
    stepping_ = false;
    SyncOut();
    contacts_.Deliver(stepIndex_);
}

// --- Bodies -----------------------------------------------------------------------------------------

void PhysicsWorld2D::AddBody(Rigidbody2D& rb) {
    if (rb.body_) return;
    SceneObject& o = rb.gameObject();
    // Content writes these fields directly; refuse what Box2D cannot take.
    if (!(rb.mass_ > 0) || !std::isfinite(rb.mass_)) {
        Log::Error(fmt::format("Rigidbody2D mass {} must be positive and finite; using 1.", rb.mass_), &o);
        rb.mass_ = 1;
    }
    if (!std::isfinite(rb.gravityScale_)) {
        Log::Error(fmt::format("Rigidbody2D gravity scale {} is not finite; using 1.", rb.gravityScale_), &o);
        rb.gravityScale_ = 1;
    }
    if (!(rb.linearDrag_ >= 0) || !std::isfinite(rb.linearDrag_)) {
        Log::Error(
            fmt::format("Rigidbody2D drag {} must be finite and not negative; using 0.", rb.linearDrag_), &o);
        rb.linearDrag_ = 0;
    }
    if (!(rb.angularDrag_ >= 0) || !std::isfinite(rb.angularDrag_)) {
        Log::Error(fmt::format("Rigidbody2D angular drag {} must be finite and not negative; using 0.05.",
                               rb.angularDrag_),
                   &o);
        rb.angularDrag_ = 0.05f;
    }
    Pose pose = PoseOf(rb.transform());
    if (!pose.Finite()) {
        Log::Error("Rigidbody2D transform is not finite; the body starts at the origin.", &o);
        pose = {};
    }
    b2BodyDef def;
    def.type = ToBox2D(rb.bodyType_);
    def.position = B2(pose.p);
    def.angle = pose.angle;
    if (rb.bodyType_ != RigidbodyType2D::Static) {
        def.linearVelocity = B2(rb.velocity_);
        def.angularVelocity = rb.freezeRotation_ ? 0.0f : rb.angularVelocity_ * kDeg2Rad;
    }
    def.linearDamping = rb.linearDrag_;
    def.angularDamping = rb.angularDrag_;
    def.gravityScale = rb.gravityScale_;
    def.fixedRotation = rb.freezeRotation_;
    def.bullet = rb.bullet_;
    def.enabled = rb.simulated_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    rb.body_ = world_->CreateBody(&def);
    rb.slot_ = static_cast<int>(bodies_.size());
    bodies_.push_back(&rb);
    handles_.push_back(rb.body_);
    wasAwake_.push_back(1);  // looked at after its first step
    movingStale_ = true;
    rb.syncedVersion_ = rb.transform().version();
    static_cast<TransformWatch&>(rb).Start(rb.transform(), movedBodies_);
    // An unsimulated body does not follow its transform: it starts from it when simulated again.
    static_cast<TransformWatch&>(rb).SetQuiet(!rb.simulated_);
    rb.writtenPosition_ = rb.previousPosition_ = pose.p;
    rb.writtenAngle_ = rb.previousAngle_ = pose.angle;
    ApplyInterpolation(rb);
    ApplyMass(rb);
    if (rb.pendingForce_.x != 0 || rb.pendingForce_.y != 0) QueueForce(rb);
    // Colliders below that belonged to a farther body (or none) are this body's now.
    scratchColliders_.clear();
    o.GetComponentsInChildren<Collider2D>(scratchColliders_);
    std::vector<Collider2D*> adopt;
    for (Collider2D* c : scratchColliders_)
        if (c->world_ == this && c->IsInWorld() && c->body_ != &rb && FindOwner(*c) == &rb)
            adopt.push_back(c);
    for (Collider2D* c : adopt) RemoveCollider(*c, true);
    jointsWaiting_ = true;
}

void PhysicsWorld2D::RemoveBody(Rigidbody2D& rb) {
    if (!rb.body_) return;
    std::vector<HingeJoint2D*> joints = rb.joints_;
    for (HingeJoint2D* j : joints) {
        RemoveJoint(*j);
        if (j->world_ == this && j->isActiveAndEnabled()) QueueJoint(*j);  // waits for its bodies again
    }
    // A copy, as removing edits the body's list; its storage is reused so that switching a pooled
    // body off costs no allocation.
    std::vector<Collider2D*> colliders = std::move(removingColliders_);
    colliders.assign(rb.colliders_.begin(), rb.colliders_.end());
    for (Collider2D* c : colliders) RemoveCollider(*c, c->world_ == this);  // to the next body up, or static
    colliders.clear();
    removingColliders_ = std::move(colliders);
    rb.velocity_ = V2(rb.body_->GetLinearVelocity());
    rb.angularVelocity_ = rb.body_->GetAngularVelocity() * kRad2Deg;
    world_->DestroyBody(rb.body_);
    rb.body_ = nullptr;
    static_cast<TransformWatch&>(rb).Stop();
    ApplyInterpolation(rb);
    const auto slot = static_cast<std::size_t>(rb.slot_);
    Rigidbody2D* last = bodies_.back();
    bodies_[slot] = last;
    handles_[slot] = handles_.back();
    wasAwake_[slot] = wasAwake_.back();
    last->slot_ = rb.slot_;
    bodies_.pop_back();
    handles_.pop_back();
    wasAwake_.pop_back();
    movingStale_ = true;
    rb.slot_ = -1;
    if (rb.forceQueued_) {
        std::erase(pendingForces_, &rb);
        rb.forceQueued_ = false;
    }
}

void PhysicsWorld2D::ApplyBodySettings(Rigidbody2D& rb) {
    b2Body* b = rb.body_;
    const b2BodyType type = ToBox2D(rb.bodyType_);
    movingStale_ = true;  // the type or the simulated flag may change
    // A type change drops the body's contacts; those that still touch come back in the next step,
    // and only the others end with an exit.
    if (b->GetType() != type) {
        b->SetType(type);
        queries_.ShapesChanged();  // static shapes are looked up apart from moving ones
    }
    if (b->IsFixedRotation() != rb.freezeRotation_) b->SetFixedRotation(rb.freezeRotation_);
    if (b->IsEnabled() != rb.simulated_) {
        if (rb.simulated_) {
            SyncBodyFromTransform(rb);  // it re-enters where its transform went meanwhile
            b->SetEnabled(true);
        } else {
            b->SetEnabled(false);
        }
        queries_.ShapesChanged();
        static_cast<TransformWatch&>(rb).SetQuiet(!rb.simulated_);
    }
    ApplyInterpolation(rb);
    ApplyMass(rb);
}

void PhysicsWorld2D::ApplyInterpolation(Rigidbody2D& rb) {
    // A body that moves by its own simulation decides where its object is drawn (and stops an
    // interpolating ancestor from carrying it); others are drawn carried by whatever they hang from.
    const bool moving = rb.body_ && rb.simulated_ && rb.bodyType_ != RigidbodyType2D::Static;
    Transform& t = rb.gameObject().transform();
    if (moving) {
        t.SetShownPoseSource(&rb);
    } else if (t.shownPoseSource() == &rb) {
        t.SetShownPoseSource(nullptr);
    }
    const bool blends = moving && rb.interpolation_ == RigidbodyInterpolation2D::Interpolate;
    if (blends == (rb.interpolatingSlot_ >= 0)) return;
    if (blends) {
        rb.previousPosition_ = rb.writtenPosition_;  // starts still, where it is
        rb.previousAngle_ = rb.writtenAngle_;
        rb.interpolatingSlot_ = static_cast<int>(interpolating_.size());
        interpolating_.push_back(&rb);
        return;
    }
    Rigidbody2D* last = interpolating_.back();
    interpolating_[static_cast<std::size_t>(rb.interpolatingSlot_)] = last;
    last->interpolatingSlot_ = rb.interpolatingSlot_;
    interpolating_.pop_back();
    rb.interpolatingSlot_ = -1;
}

void PhysicsWorld2D::ApplyMass(Rigidbody2D& rb) {
    b2Body* b = rb.body_;
    if (!b || b->GetType() != b2_dynamicBody) return;
    const b2MassData md = BodyMassData(*b, rb.mass_);
    b->SetMassData(&md);
}

void PhysicsWorld2D::QueueForce(Rigidbody2D& rb) {
    if (rb.forceQueued_) return;
    rb.forceQueued_ = true;
    pendingForces_.push_back(&rb);
}

void PhysicsWorld2D::SyncBodyFromTransform(Rigidbody2D& rb) {
    const Pose pose = PoseOf(rb.transform());
    rb.syncedVersion_ = rb.transform().version();
    if (!pose.Finite()) {
        Log::Error("Rigidbody2D transform is not finite; the body stays where it was.", &rb.gameObject());
        return;
    }
    rb.body_->SetTransform(B2(pose.p), pose.angle);
    if (rb.bodyType_ != RigidbodyType2D::Static) rb.body_->SetAwake(true);
    else queries_.ShapesChanged();
    // A teleport: an interpolating body blends onwards from here, not from where it was.
    rb.writtenPosition_ = rb.previousPosition_ = pose.p;
    rb.writtenAngle_ = rb.previousAngle_ = pose.angle;
}

// --- Colliders --------------------------------------------------------------------------------------

Rigidbody2D* PhysicsWorld2D::FindOwner(const Collider2D& c) const {
    for (const SceneObject* o = &c.gameObject(); o; o = o->parent()) {
        Rigidbody2D* rb = o->GetComponent<Rigidbody2D>();
        if (rb && rb->body_ && rb->world_ == this) return rb;
    }
    return nullptr;
}

void PhysicsWorld2D::QueueCollider(Collider2D& c) {
    static std::uint32_t nextId = 1;  // process-wide, so ids stay unique when objects change scenes
    if (c.id_ == 0) c.id_ = nextId++;
    if (c.pending_ || c.IsInWorld()) return;
    if (c.refused_) {
        c.refused_ = false;
        std::erase(refused_, &c);
    }
    c.pending_ = true;
    pendingColliders_.push_back(&c);
}

void PhysicsWorld2D::FlushPending() {
    if (!pendingColliders_.empty()) {
        building_.swap(pendingColliders_);
        for (Collider2D* c : building_) c->pending_ = false;
        for (Collider2D* c : building_) BuildCollider(*c);
        building_.clear();
    }
    if (jointsWaiting_ && !pendingJoints_.empty()) {
        jointsWaiting_ = false;
        std::erase_if(pendingJoints_, [this](HingeJoint2D* j) {
            if (!BuildJoint(*j)) return false;
            j->pending_ = false;
            return true;
        });
    }
}

ShapeList& PhysicsWorld2D::Scratch(const ShapeMap& map) {
    if (!shapeScratch_) shapeScratch_ = std::make_unique<ShapeList>(map);
    else shapeScratch_->Reset(map);
    return *shapeScratch_;
}

bool PhysicsWorld2D::MakeShapes(Collider2D& c, ShapeList& out) {
    std::string error;
    if (c.BuildShapes(out, error)) {
        c.badShapeReported_ = false;
        return true;
    }
    if (!c.badShapeReported_) {
        c.badShapeReported_ = true;
        Log::Error(fmt::format("{} left out of the physics world: {}.", c.TypeName(), error),
                   &c.gameObject());
    }
    return false;
}

void PhysicsWorld2D::BuildCollider(Collider2D& c) {
    if (c.IsInWorld() || !c.isActiveAndEnabled() || c.world_ != this) return;
    Rigidbody2D* owner = FindOwner(c);
    const Transform& t = c.transform();
    const Pose frame = owner ? PoseOf(owner->transform()) : PoseOf(t);
    if (!frame.Finite()) {
        Log::Error(
            fmt::format("{} left out of the physics world: its transform is not finite.", c.TypeName()),
            &c.gameObject());
        c.refused_ = true;
        refused_.push_back(&c);
        return;
    }
    ShapeList& shapes = Scratch(MapFor(t, owner ? owner->transform() : t, frame));
    if (!MakeShapes(c, shapes)) {
        c.refused_ = true;
        refused_.push_back(&c);
        return;
    }
    b2Body* body = nullptr;
    if (owner) {
        body = owner->body_;
    } else {
        b2BodyDef def;
        def.position = B2(frame.p);
        def.angle = frame.angle;
        body = c.staticBody_ = world_->CreateBody(&def);
    }
    b2FixtureDef fd;
    fd.friction = c.friction();
    fd.restitution = c.bounciness();
    fd.density = 0;  // the body's mass is set explicitly (ApplyMass)
    fd.isSensor = c.isTrigger_;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.layer_ = c.gameObject().layer();
    for (const ShapeList::Shape& s : shapes.shapes()) {
        const b2Vec2* v = shapes.points(s);
        switch (s.kind) {
            case ShapeList::Kind::Polygon: {
                b2PolygonShape poly;
                poly.Set(v, s.count);
                fd.shape = &poly;
                c.fixtures_.push_back(body->CreateFixture(&fd));
                break;
            }
            case ShapeList::Kind::Circle: {
                b2CircleShape circle;
                circle.m_p = v[0];
                circle.m_radius = s.radius;
                fd.shape = &circle;
                c.fixtures_.push_back(body->CreateFixture(&fd));
                break;
            }
            case ShapeList::Kind::Chain: {
                b2ChainShape chain;
                // Ghost vertices continue the end segments straight, so the ends are smooth too.
                chain.CreateChain(v, s.count, v[0] + (v[0] - v[1]),
                                  v[s.count - 1] + (v[s.count - 1] - v[s.count - 2]));
                fd.shape = &chain;
                c.fixtures_.push_back(body->CreateFixture(&fd));
                break;
            }
        }
    }
    queries_.ShapesChanged();
    c.body_ = owner;
    c.shapeMap_ = shapes.map();
    c.syncedVersion_ = t.version();
    c.slot_ = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
    static_cast<TransformWatch&>(c).Start(c.transform(), movedColliders_);
    if (owner) {
        owner->colliders_.push_back(&c);
        ApplyMass(*owner);
    }
}

void PhysicsWorld2D::RemoveCollider(Collider2D& c, bool rebuildLater) {
    if (c.pending_) {
        c.pending_ = false;
        std::erase(pendingColliders_, &c);
    }
    if (c.refused_) {
        c.refused_ = false;
        std::erase(refused_, &c);
    }
    if (c.IsInWorld()) {
        b2Body* body = c.body_ ? c.body_->body_ : c.staticBody_;
        std::vector<b2Fixture*> fixtures;
        fixtures.swap(c.fixtures_);
        // Ending contacts call back into OnEnd; the fixtures' user data is still intact then.
        for (b2Fixture* f : fixtures) body->DestroyFixture(f);
        queries_.ShapesChanged();
        // The storage goes back to the collider, so switching it on again costs no allocation.
        fixtures.clear();
        if (c.fixtures_.empty()) c.fixtures_.swap(fixtures);
        if (c.staticBody_) {
            world_->DestroyBody(c.staticBody_);
            c.staticBody_ = nullptr;
        }
        if (c.body_) {
            std::erase(c.body_->colliders_, &c);
            ApplyMass(*c.body_);
        }
        Collider2D* last = colliders_.back();
        colliders_[static_cast<std::size_t>(c.slot_)] = last;
        last->slot_ = c.slot_;
        colliders_.pop_back();
        c.slot_ = -1;
        c.body_ = nullptr;
        static_cast<TransformWatch&>(c).Stop();
        // Its contacts are over: tell both sides now, while every party is still alive.
        contacts_.Forget(c);
    }
    if (rebuildLater && c.isActiveAndEnabled()) QueueCollider(c);
}

void PhysicsWorld2D::ReshapeCollider(Collider2D& c) {
    if (!c.isActiveAndEnabled() || c.world_ != this) return;
    if (!c.IsInWorld()) {
        QueueCollider(c);  // a refused shape gets another chance
        return;
    }
    const Transform& t = c.transform();
    const Pose frame = c.body_ ? PoseOf(c.body_->transform()) : PoseOf(t);
    c.syncedVersion_ = t.version();
    if (!frame.Finite()) return;
    ShapeList& shapes = Scratch(MapFor(t, c.body_ ? c.body_->transform() : t, frame));
    if (!MakeShapes(c, shapes)) {
        RemoveCollider(c, false);
        c.refused_ = true;
        refused_.push_back(&c);
        return;
    }
    // Same shapes with new coordinates: change them in place, so contacts carry on.
    bool inPlace = shapes.shapes().size() == c.fixtures_.size();
    for (std::size_t i = 0; inPlace && i < c.fixtures_.size(); ++i) {
        const ShapeList::Shape& s = shapes.shapes()[i];
        const b2Shape* shape = c.fixtures_[i]->GetShape();
        switch (s.kind) {
            case ShapeList::Kind::Polygon:
                inPlace = shape->GetType() == b2Shape::e_polygon &&
                          static_cast<const b2PolygonShape*>(shape)->m_count == s.count;
                break;
            case ShapeList::Kind::Circle: inPlace = shape->GetType() == b2Shape::e_circle; break;
            case ShapeList::Kind::Chain:
                inPlace = shape->GetType() == b2Shape::e_chain &&
                          static_cast<const b2ChainShape*>(shape)->m_count == s.count;
                break;
        }
    }
    if (!inPlace) {
        RemoveCollider(c, true);
        FlushPending();
        return;
    }
    for (std::size_t i = 0; i < c.fixtures_.size(); ++i) {
        const ShapeList::Shape& s = shapes.shapes()[i];
        const b2Vec2* v = shapes.points(s);
        b2Shape* shape = c.fixtures_[i]->GetShape();
        switch (s.kind) {
            case ShapeList::Kind::Polygon: static_cast<b2PolygonShape*>(shape)->Set(v, s.count); break;
            case ShapeList::Kind::Circle: {
                auto* circle = static_cast<b2CircleShape*>(shape);
                circle->m_p = v[0];
                circle->m_radius = s.radius;
                break;
            }
            case ShapeList::Kind::Chain: {
                auto* chain = static_cast<b2ChainShape*>(shape);
                std::copy(v, v + s.count, chain->m_vertices);
                chain->m_prevVertex = v[0] + (v[0] - v[1]);
                chain->m_nextVertex = v[s.count - 1] + (v[s.count - 1] - v[s.count - 2]);
                break;
            }
        }
    }
    c.shapeMap_ = shapes.map();
    b2Body* body = c.body_ ? c.body_->body_ : c.staticBody_;
    if (c.staticBody_) {
        body->SetTransform(B2(frame.p), frame.angle);
    } else {
        body->SetTransform(body->GetPosition(), body->GetAngle());  // refreshes the broad phase
        body->SetAwake(true);
    }
    queries_.ShapesChanged();
    if (c.body_) ApplyMass(*c.body_);
}

void PhysicsWorld2D::RefreshMaterial(Collider2D& c) {
    for (b2Fixture* f : c.fixtures_) {
        f->SetFriction(c.friction());
        f->SetRestitution(c.bounciness());
    }
    // Contacts mix the two sides' values when they begin; running ones pick up the change now.
    for (b2Contact* k = world_->GetContactList(); k; k = k->GetNext()) {
        if (ColliderOf(k->GetFixtureA()) != &c && ColliderOf(k->GetFixtureB()) != &c) continue;
        k->ResetFriction();
        k->ResetRestitution();
    }
}

void PhysicsWorld2D::ColliderMoved(Collider2D& c) {
    c.syncedVersion_ = c.transform().version();
    if (FindOwner(c) != c.body_) {  // re-parented under another body, or away from one
        RemoveCollider(c, true);
        FlushPending();
        return;
    }
    const Pose frame = c.body_ ? PoseOf(c.body_->transform()) : PoseOf(c.transform());
    if (!frame.Finite()) return;
    const Transform& frameObject = c.body_ ? c.body_->transform() : c.transform();
    if (!MapFor(c.transform(), frameObject, frame).NearlyEquals(c.shapeMap_)) {
        ReshapeCollider(c);
    } else if (c.staticBody_) {
        c.staticBody_->SetTransform(B2(frame.p), frame.angle);
        queries_.ShapesChanged();
    }
}

void PhysicsWorld2D::RefilterAll() {
    for (Collider2D* c : colliders_)
        for (b2Fixture* f : c->fixtures_) f->Refilter();
}

// --- Joints -----------------------------------------------------------------------------------------

void PhysicsWorld2D::QueueJoint(HingeJoint2D& j) {
    if (j.pending_ || j.joint_) return;
    if (!j.gameObject().GetComponent<Rigidbody2D>())
        Log::Error("HingeJoint2D needs a Rigidbody2D on its own object; it waits until one is added.",
                   &j.gameObject());
    j.pending_ = true;
    pendingJoints_.push_back(&j);
    jointsWaiting_ = true;
}

bool PhysicsWorld2D::BuildJoint(HingeJoint2D& j) {
    if (!j.isActiveAndEnabled() || j.world_ != this) return true;  // nothing to wait for
    Rigidbody2D* own = j.gameObject().GetComponent<Rigidbody2D>();
    Rigidbody2D* other = j.connectedBody_;
    if (!own || !own->body_ || own->world_ != this) return false;
    if (other && (!other->body_ || other->world_ != this)) return false;
    const Pose ownPose = PoseOf(own->transform());
    const Pose otherPose = other ? PoseOf(other->transform()) : Pose{};
    const Vec2 anchorWorld = j.transform().TransformPoint(Vec3(j.anchor_)).xy();
    Vec2 connectedWorld;
    if (j.autoConfigureConnectedAnchor_) {
        connectedWorld = anchorWorld;
        j.connectedAnchor_ =
            other ? other->transform().InverseTransformPoint(Vec3(anchorWorld)).xy() : anchorWorld;
    } else {
        connectedWorld =
            other ? other->transform().TransformPoint(Vec3(j.connectedAnchor_)).xy() : j.connectedAnchor_;
    }
    if (!ownPose.Finite() || !otherPose.Finite() || !Mathf::IsFinite(anchorWorld) ||
        !Mathf::IsFinite(connectedWorld)) {
        Log::Error("HingeJoint2D anchors or body transforms are not finite; the joint stays off.",
                   &j.gameObject());
        return true;
    }
    const bool limitsValid =
        std::isfinite(j.limits_.min) && std::isfinite(j.limits_.max) && j.limits_.min <= j.limits_.max;
    if (j.useLimits_ && !limitsValid)
        Log::Error(fmt::format("HingeJoint2D limits [{}, {}] need finite values with min <= max; limits off.",
                               j.limits_.min, j.limits_.max),
                   &j.gameObject());
    b2RevoluteJointDef def;
    def.bodyA = other ? other->body_ : ground_;
    def.bodyB = own->body_;
    def.localAnchorA = B2(other ? ToLocal(otherPose, connectedWorld) : connectedWorld);
    def.localAnchorB = B2(ToLocal(ownPose, anchorWorld));
    def.referenceAngle = ownPose.angle - otherPose.angle;
    def.enableLimit = j.useLimits_ && limitsValid;
    if (limitsValid) {
        def.lowerAngle = j.limits_.min * kDeg2Rad;
        def.upperAngle = j.limits_.max * kDeg2Rad;
    }
    def.collideConnected = j.enableCollision_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&j);
    j.joint_ = world_->CreateJoint(&def);
    j.ownBody_ = own;
    j.otherBody_ = other;
    own->joints_.push_back(&j);
    if (other) other->joints_.push_back(&j);
    j.slot_ = static_cast<int>(joints_.size());
    joints_.push_back(&j);
    return true;
}

void PhysicsWorld2D::RemoveJoint(HingeJoint2D& j) {
    if (j.pending_) {
        j.pending_ = false;
        std::erase(pendingJoints_, &j);
    }
    if (!j.joint_) return;
    world_->DestroyJoint(j.joint_);
    j.joint_ = nullptr;
    if (j.ownBody_) std::erase(j.ownBody_->joints_, &j);
    if (j.otherBody_) std::erase(j.otherBody_->joints_, &j);
    j.ownBody_ = j.otherBody_ = nullptr;
    HingeJoint2D* last = joints_.back();
    joints_[static_cast<std::size_t>(j.slot_)] = last;
    last->slot_ = j.slot_;
    joints_.pop_back();
    j.slot_ = -1;
}

// --- Transform sync ---------------------------------------------------------------------------------

// Hands `fn` every watch listed when called, in the order of the owners' slots (the order of the
// world's full lists, so Box2D sees the changes in the same order however game code made them), and
// takes each off the list first. What `fn` stops is skipped; what it lists anew waits for the next
// look.
template <typename Owner, typename Fn>
void PhysicsWorld2D::Drain(TransformWatch::List& list, Fn&& fn) {
    std::vector<TransformWatch*>& e = list.entries;
    if (e.empty()) return;
    std::erase(e, nullptr);
    if (e.size() > 1) {
        std::sort(e.begin(), e.end(), [](TransformWatch* a, TransformWatch* b) {
            return static_cast<Owner*>(a)->slot_ < static_cast<Owner*>(b)->slot_;
        });
    }
    const std::size_t n = e.size();
    for (std::size_t i = 0; i < n; ++i) e[i]->Relist(static_cast<int>(i));
    for (std::size_t i = 0; i < n; ++i) {
        TransformWatch* w = e[i];
        if (!w) continue;
        w->Unlist();
        fn(*static_cast<Owner*>(w));
    }
    std::size_t kept = 0;
    for (std::size_t i = n; i < e.size(); ++i) {
        if (!e[i]) continue;
        e[i]->Relist(static_cast<int>(kept));
        e[kept++] = e[i];
    }
    e.resize(kept);
}

// Only what game code changed since the last step: at rest there is nothing to look at.
void PhysicsWorld2D::SyncIn() {
    SyncMovedBodies();
    if (!pendingForces_.empty()) {
        for (Rigidbody2D* rb : pendingForces_) {
            rb->forceQueued_ = false;
            if (rb->simulated_ && rb->bodyType_ == RigidbodyType2D::Dynamic) {
                rb->body_->ApplyForceToCenter(B2(rb->pendingForce_), true);
                forcesGiven_ = true;
            }
            rb->pendingForce_ = {};
        }
        pendingForces_.clear();
    }
    Drain<Collider2D>(movedColliders_, [this](Collider2D& c) {
        SceneObject& o = c.gameObject();
        if (o.layer() != c.layer_) {
            c.layer_ = o.layer();
            for (b2Fixture* f : c.fixtures_) f->Refilter();
        }
        if (o.transform().version() != c.syncedVersion_) ColliderMoved(c);
    });
}

void PhysicsWorld2D::SyncMovedBodies() {
    Drain<Rigidbody2D>(movedBodies_, [this](Rigidbody2D& rb) {
        if (rb.simulated_ && rb.gameObject().transform().version() != rb.syncedVersion_)
            SyncBodyFromTransform(rb);
    });
}

void PhysicsWorld2D::WritePose(Rigidbody2D& rb) {
    // The body agrees with this write; bodies carried below it hear of it.
    Transform& t = rb.gameObject().transform();
    auto& watch = static_cast<TransformWatch&>(rb);
    const bool quiet = watch.quiet();
    watch.SetQuiet(true);
    t.SetPositionAndRotation({rb.writtenPosition_.x, rb.writtenPosition_.y, t.position().z},
                             rb.writtenAngle_ * kRad2Deg);
    watch.SetQuiet(quiet);
    rb.syncedVersion_ = t.version();
}

// Box2D moves no static body and no unsimulated one (it keeps those awake, unmoved: the ragdoll
// bones and barricade planks of a level), so the write-back passes them over without reading their
// Box2D bodies, which lie scattered in memory. Only AddBody, RemoveBody and ApplyBodySettings make
// or change Box2D bodies' types and enabled flags; each asks for this list again.
void PhysicsWorld2D::ListMoving() {
    movingStale_ = false;
    moving_.clear();
    for (std::size_t i = 0; i < handles_.size(); ++i) {
        if (handles_[i]->IsEnabled() && handles_[i]->GetType() != b2_staticBody) {
            moving_.push_back(static_cast<std::uint32_t>(i));
        } else {
            wasAwake_[i] = 0;  // as if looked at: it is not awake in Box2D's sense
        }
    }
}

void PhysicsWorld2D::SyncOut() {
    bool carried = false;  // a written body has children, which may carry bodies of their own
    // A collider moves with its body here, and with the body it belongs to when an ancestor carries
    // that: its shapes stay as they are, so the colliders need not hear of these writes.
    movedColliders_.muted = true;
    if (movingStale_) ListMoving();
    // Only bodies that can have moved: awake now, or awake after the last step (a body falls asleep
    // in the step it last moves). Sleeping ones are passed over on Box2D's flags alone, so a level at
    // rest costs next to nothing here.
    // The packed lists alone until a body may have moved: a level at rest reads no component.
    for (const std::uint32_t i : moving_) {
        if (i >= handles_.size()) continue;  // never while each change lists them again
        const b2Body* body = handles_[i];
        const bool awake = body->IsAwake() && body->IsEnabled();
        if (!awake && !wasAwake_[i]) continue;
        wasAwake_[i] = awake;
        Rigidbody2D* rb = bodies_[i];
        if (!rb->simulated_ || rb->bodyType_ == RigidbodyType2D::Static) continue;
        const b2Vec2& p = body->GetPosition();
        const float a = body->GetAngle();
        if (p.x == rb->writtenPosition_.x && p.y == rb->writtenPosition_.y && a == rb->writtenAngle_)
            continue;
        rb->writtenPosition_ = {p.x, p.y};
        rb->writtenAngle_ = a;
        WritePose(*rb);
        written_.push_back(rb);
        carried = carried || rb->gameObject().transform().childCount() > 0;
    }
    if (carried) {
        // A body under another moving body was carried along when its ancestor was written after it;
        // its own simulated pose wins.
        for (int pass = 0; pass < 4; ++pass) {
            bool again = false;
            for (Rigidbody2D* rb : written_) {
                if (rb->gameObject().transform().version() == rb->syncedVersion_) continue;
                WritePose(*rb);
                again = true;
            }
            if (!again) break;
        }
    }
    written_.clear();
    movedColliders_.muted = false;
    if (!carried) return;
    // Bodies carried by a moving ancestor (an arrow stuck in a moving target) follow at once, so
    // queries and the next step see them where their transforms now are.
    SyncMovedBodies();
}

// --- Contacts ---------------------------------------------------------------------------------------

bool PhysicsWorld2D::ShouldCollide(b2Fixture* a, b2Fixture* b) const {
    const Collider2D* ca = ColliderOf(a);
    const Collider2D* cb = ColliderOf(b);
    if (!ca || !cb) return true;
    return Layers::Collide(ca->layer_, cb->layer_);
}

// --- Debug draw -------------------------------------------------------------------------------------

void PhysicsWorld2D::DebugDraw(PhysicsDebugDraw& out) {
    out.Clear();
    FlushPending();
    auto line = [&](b2Vec2 a, b2Vec2 b, Color color) { out.lines.push_back({V2(a), V2(b), color}); };
    for (const Collider2D* c : colliders_) {
        for (const b2Fixture* f : c->fixtures_) {
            const b2Body* b = f->GetBody();
            Color color = PhysicsDebugDraw::kDynamic;
            if (f->IsSensor()) color = PhysicsDebugDraw::kTrigger;
            else if (!b->IsEnabled()) color = PhysicsDebugDraw::kUnsimulated;
            else if (b->GetType() == b2_staticBody) color = PhysicsDebugDraw::kStatic;
            else if (b->GetType() == b2_kinematicBody) color = PhysicsDebugDraw::kKinematic;
            else if (!b->IsAwake()) color = PhysicsDebugDraw::kSleeping;
            const b2Transform& xf = b->GetTransform();
            const b2Shape* shape = f->GetShape();
            switch (shape->GetType()) {
                case b2Shape::e_polygon: {
                    const auto* poly = static_cast<const b2PolygonShape*>(shape);
                    for (int i = 0; i < poly->m_count; ++i)
                        line(b2Mul(xf, poly->m_vertices[i]),
                             b2Mul(xf, poly->m_vertices[(i + 1) % poly->m_count]), color);
                    break;
                }
                case b2Shape::e_circle: {
                    const auto* circle = static_cast<const b2CircleShape*>(shape);
                    const b2Vec2 center = b2Mul(xf, circle->m_p);
                    out.circles.push_back({V2(center), circle->m_radius, color});
                    line(center, center + circle->m_radius * xf.q.GetXAxis(), color);  // shows the turn
                    break;
                }
                case b2Shape::e_chain: {
                    const auto* chain = static_cast<const b2ChainShape*>(shape);
                    for (int i = 0; i + 1 < chain->m_count; ++i)
                        line(b2Mul(xf, chain->m_vertices[i]), b2Mul(xf, chain->m_vertices[i + 1]), color);
                    break;
                }
                default: break;
            }
        }
    }
    for (const Rigidbody2D* rb : bodies_)
        if (rb->bodyType_ == RigidbodyType2D::Dynamic)
            out.points.push_back({V2(rb->body_->GetWorldCenter()), PhysicsDebugDraw::kCenterOfMass});
    for (const HingeJoint2D* j : joints_) {
        const b2Vec2 a = j->joint_->GetAnchorA(), b = j->joint_->GetAnchorB();
        line(j->joint_->GetBodyA()->GetPosition(), a, PhysicsDebugDraw::kJoint);
        line(j->joint_->GetBodyB()->GetPosition(), b, PhysicsDebugDraw::kJoint);
        out.points.push_back({V2(b), PhysicsDebugDraw::kJoint});
    }
    contacts_.DebugDraw(out);
}
