#pragma once
// What a contact notification tells a component about the other party. Valid only during the call.
#include "platform/Math.h"

#include <array>
#include <span>

class Collider2D;
class Rigidbody2D;
class Transform;
class SceneObject;

struct ContactPoint2D {
    Vec2 point{};             // world position
    Vec2 normal{};            // unit, pointing from the other collider towards the receiver's
    float separation = 0;     // negative when penetrating
    float normalImpulse = 0;  // impulse the solver applied at this point in the last step
    float tangentImpulse = 0;
};

struct Collision2D {
    static constexpr int kMaxContacts = 8;

    Collider2D* collider = nullptr;     // the other party's collider
    Rigidbody2D* rigidbody = nullptr;   // its body, or null for a static collider without one
    Transform* transform = nullptr;     // the other body's transform when it has one, else its collider's
    SceneObject* gameObject = nullptr;  // the object of `transform`
    Collider2D* ownCollider = nullptr;  // the receiver's side of the contact
    Rigidbody2D* ownRigidbody = nullptr;
    // Other body's velocity minus the receiver's (static parties count as still), measured when the
    // two first touched, before the solver separated them.
    Vec2 relativeVelocity{};
    int contactCount = 0;  // 0 on exit
    std::array<ContactPoint2D, kMaxContacts> contactPoints{};

    std::span<const ContactPoint2D> contacts() const {
        return {contactPoints.data(), static_cast<std::size_t>(contactCount)};
    }
};
