#pragma once
// Base of the 2D colliders. A collider belongs to the nearest Rigidbody2D on its object or its
// ancestors; without one it is static. It exists in the physics world while it is enabled and its
// object is active; switching it off ends its contacts at once, with exit notifications.
//
// Friction 0.4 and bounciness 0 unless set, or taken from a shared material when one is assigned.
// Shapes follow the object's world transform (position, rotation, scale) relative to their body.
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/Transform.h"
#include "platform/physics/ShapeMap.h"

#include <cstdint>
#include <string>
#include <vector>

class b2Body;
class b2Fixture;
class PhysicsMaterial2D;
class PhysicsWorld2D;
class Rigidbody2D;
class ShapeList;

class Collider2D : public Component, private TransformWatch {
public:
    // Reference fields may name the base type (any collider will do).
    static constexpr std::string_view StaticTypeName() { return "Collider2D"; }
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool on);
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 offset);

    // Effective values: the material's when one is set, else the collider's own.
    float friction() const;
    void SetFriction(float friction);
    float bounciness() const;
    void SetBounciness(float bounciness);
    const PhysicsMaterial2D* sharedMaterial() const { return sharedMaterial_; }
    void SetSharedMaterial(const PhysicsMaterial2D* material);

    // The body this collider belongs to; null for a static collider (and while it is off).
    Rigidbody2D* attachedRigidbody() const { return body_; }
    // The transform a contact reports for this collider's side: its body's, else its own.
    Transform& reportedTransform() const;
    // True while the collider has shapes in the world.
    bool IsInWorld() const { return !fixtures_.empty(); }
    bool OverlapPoint(Vec2 worldPoint) const;
    // Unique, increasing in the order colliders were first switched on; queries list by it.
    std::uint32_t id() const { return id_; }

    void Describe(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    // Appends the collider's shapes, given in its object's local space; `out` maps them into the
    // body's frame. Returns false, with `error` naming the problem, when the shape is unusable.
    virtual bool BuildShapes(ShapeList& out, std::string& error) const = 0;
    // Geometry changed (size, radius, points, offset): reshape in place where possible.
    void GeometryChanged();

private:
    friend class PhysicsWorld2D;

    bool isTrigger_ = false;
    Vec2 offset_{};
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;
    const PhysicsMaterial2D* sharedMaterial_ = nullptr;

    PhysicsWorld2D* world_ = nullptr;
    Rigidbody2D* body_ = nullptr;   // owning Rigidbody2D, or null when static
    b2Body* staticBody_ = nullptr;  // own static Box2D body when there is no Rigidbody2D
    std::vector<b2Fixture*> fixtures_;
    std::uint32_t id_ = 0;             // order of first switching on: stable query order
    std::uint32_t syncedVersion_ = 0;  // transform version the shapes last agreed with
    ShapeMap shapeMap_{};              // local space -> body frame the shapes were made with
    int layer_ = -1;                   // layer the fixtures were filtered with
    int slot_ = -1;                    // index in the world's collider list
    bool pending_ = false;             // waiting to be built at the next flush
    bool refused_ = false;             // switched on, but its shape was refused
    bool badShapeReported_ = false;    // report a bad shape once, not on every retry
};
