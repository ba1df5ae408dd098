#pragma once
// The contacts of one physics world, kept per collider pair however many Box2D contacts (chain
// segments, pieces) the pair spans, and their notifications to the colliders' components.
//
// Box2D reports begins and ends while it steps; they are only recorded then. After each step,
// Deliver sends enters and exits in the order Box2D found them, each to both sides (the collider
// first switched on first), then a stay for every touching solid pair that began in an earlier step
// and has an awake body (Box2D does not update sleeping contacts). Only pairs with a stay listener
// on either side are looked at for stays, in slot order, so a level at rest costs little here. What the step
// left decides: a contact that a handler ends by changing a body (type, simulated) is settled after the next
// step, so one that still touches then carries on without an exit. A collider that leaves the world ends its
// pairs at once through Forget, while both parties are still alive.
//
// Steady state needs no heap: the pair table and the queues grow only with the peak number of
// pairs.
#include "platform/Math.h"
#include "platform/SlotPool.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class b2Body;
class b2Contact;
class Collider2D;
struct Collision2D;
struct PhysicsDebugDraw;

class ContactPairs {
public:
    // From Box2D's listener, during the step numbered `step`.
    void Begin(b2Contact* contact, std::uint64_t step);
    void End(b2Contact* contact);
    // Notifies what the step numbered `step` changed, then the stays.
    void Deliver(std::uint64_t step);
    // `c` has left the world (its Box2D contacts are gone): its pairs exit now.
    void Forget(const Collider2D& c);
    std::size_t TouchingCount() const;  // collider pairs in contact right now
    // The contact points and normals of solid pairs.
    void DebugDraw(PhysicsDebugDraw& out) const;

private:
    struct Pair {
        static constexpr int kTracked = 4;
        Collider2D* a = nullptr;  // a->id() < b->id()
        Collider2D* b = nullptr;
        const b2Body* bodyA = nullptr;  // the Box2D bodies the two colliders sit on
        const b2Body* bodyB = nullptr;
        b2Contact* contacts[kTracked] = {};  // some touching Box2D contacts, for contact points
        int tracked = 0;
        int touching = 0;         // touching Box2D contacts between the two
        int settled = 0;          // `touching` as the last step left it
        Vec2 relativeVelocity{};  // b's body velocity minus a's, at first touch
        std::uint64_t beganStep = 0;
        bool trigger = false;
        bool entered[2] = {false, false};  // enter delivered to side a / side b
        bool queued = false;               // waiting in changed_
        bool listens = false;              // in listening_
    };
    struct PairRef {
        std::uint32_t index;
        std::uint32_t generation;
    };
    enum class Kind { Enter, Stay, Exit };

    std::uint32_t Find(const Collider2D& a, const Collider2D& b) const;
    std::uint32_t Add(Collider2D& a, Collider2D& b);
    void Remove(std::uint32_t index);
    void Queue(std::uint32_t index);
    void DeliverPair(std::uint32_t index, std::uint32_t generation, bool ended);
    void Notify(std::uint32_t index, int side, Kind kind);
    void FillCollision(const Pair& p, int side, bool withPoints, Collision2D& out) const;
    bool ListensForStay(const Pair& p) const;
    void Relisten();  // after some object gained hooks

    SlotPool<Pair> pairs_;
    std::vector<std::uint64_t> keys_;  // open addressing: collider id pair -> slot in pairs_
    std::vector<std::uint32_t> slots_;
    std::vector<PairRef> changed_;  // pairs that began or ended since the last delivery
    std::vector<PairRef> delivering_;
    std::vector<std::uint32_t> listening_;  // slots of solid pairs with a stay listener, ascending
    std::vector<PairRef> staying_;          // the stays being delivered
    std::uint32_t hooksVersion_ = 0;        // SceneObject::HooksVersion() that listening_ reflects
};
