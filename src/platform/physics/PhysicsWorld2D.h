#pragma once
// The physics of one scene: owns its Box2D world (gravity (0, -9.81), 8 velocity and 3 position
// iterations per step) and everything the scene's bodies, colliders and joints put into it.
//
// One step: build what was switched on since the last step, pick up transforms that game code moved
// (teleports, kinematic bodies under moving parents), run Box2D, write the new poses of moving
// bodies back to their transforms, then deliver the contact notifications collected during the step.
// Game code never runs inside Box2D's callbacks; everything it changes in a notification happens
// between steps.
//
// Contacts are per collider pair, however many Box2D contacts (chain segments, pieces) the pair
// spans. After each step: enters and exits in the order Box2D found them, each to both sides (the
// collider first switched on first), then a stay for every touching solid pair that began in an
// earlier step and has an awake body (Box2D does not update sleeping contacts). A contact that a
// handler ends by changing a body (type, simulated) is settled after the next step, so one that
// still touches then carries on without an exit. A collider that leaves the world (switched off,
// deactivated, destroyed) ends its contacts at once, while both parties are still alive.
#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsDebugDraw.h"
#include "platform/physics/RaycastHit2D.h"

#include <cstdint>
#include <memory>
#include <vector>

class b2Body;
class b2Contact;
class b2Fixture;
class b2World;
class ShapeList;
struct ShapeMap;
class Collider2D;
class HingeJoint2D;
class Rigidbody2D;
struct Collision2D;

class PhysicsWorld2D : public SceneService {
public:
    explicit PhysicsWorld2D(Scene& scene);
    ~PhysicsWorld2D() override;
    PhysicsWorld2D(const PhysicsWorld2D&) = delete;
    PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

    static PhysicsWorld2D& Of(Scene& scene) { return scene.Service<PhysicsWorld2D>(); }
    Scene& scene() const { return *scene_; }

    // One fixed step of `dt` seconds (the engine's PhysicsModule calls it).
    void Step(float dt);
    bool IsStepping() const { return stepping_; }

    // Queries; see Physics2D for their meaning.
    RaycastHit2D BoxCast(Vec2 origin, Vec2 size, float angle, Vec2 direction, float distance,
                         LayerMask mask = Layers::kDefaultRaycastLayers);
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance,
                         LayerMask mask = Layers::kDefaultRaycastLayers);
    int OverlapCircle(Vec2 point, float radius, LayerMask mask, std::vector<Collider2D*>& results);
    Collider2D* OverlapPoint(Vec2 point, LayerMask mask = Layers::kDefaultRaycastLayers);

    void DebugDraw(PhysicsDebugDraw& out);

    std::size_t BodyCount() const { return bodies_.size(); }
    std::size_t ColliderCount() const { return colliders_.size(); }
    std::size_t TouchingPairCount() const;  // collider pairs in contact right now

    // Picks up Physics2D::gravity().
    void ApplyGravity();

private:
    friend class Rigidbody2D;
    friend class Collider2D;
    friend class HingeJoint2D;
    class Callbacks;

    // A pair of colliders in contact, however many Box2D contacts (edge segments, pieces) it spans.
    struct Pair {
        static constexpr int kTracked = 4;
        Collider2D* a = nullptr;  // a->id_ < b->id_
        Collider2D* b = nullptr;
        const b2Body* bodyA = nullptr;  // the Box2D bodies the two colliders sit on
        const b2Body* bodyB = nullptr;
        b2Contact* contacts[kTracked] = {};  // some touching Box2D contacts, for contact points
        int tracked = 0;
        int touching = 0;         // touching Box2D contacts between the two
        int settled = 0;          // `touching` as the last step left it
        Vec2 relativeVelocity{};  // b's body velocity minus a's, at first touch
        std::uint64_t beganStep = 0;
        std::uint32_t generation = 0;
        bool used = false;
        bool trigger = false;
        bool entered[2] = {false, false};  // enter delivered to side a / side b
        bool queued = false;               // waiting in changed_
    };
    struct PairRef {
        std::uint32_t index;
        std::uint32_t generation;
    };
    enum class Kind { Enter, Stay, Exit };

    // Called by the components.
    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    void ApplyBodySettings(Rigidbody2D& rb);
    void ApplyMass(Rigidbody2D& rb);
    void QueueForce(Rigidbody2D& rb);
    void QueueCollider(Collider2D& c);
    void RemoveCollider(Collider2D& c, bool rebuildLater);
    void ReshapeCollider(Collider2D& c);
    void RefreshMaterial(Collider2D& c);
    void QueueJoint(HingeJoint2D& j);
    void RemoveJoint(HingeJoint2D& j);

    // Building and syncing.
    void FlushPending();
    void BuildCollider(Collider2D& c);
    bool BuildJoint(HingeJoint2D& j);
    Rigidbody2D* FindOwner(const Collider2D& c) const;
    ShapeList& Scratch(const ShapeMap& map);
    bool MakeShapes(Collider2D& c, ShapeList& out);  // false (reported once) for a refused shape
    void ColliderMoved(Collider2D& c);
    void SyncIn();
    void SyncOut();
    void SyncBodyFromTransform(Rigidbody2D& rb);
    void RefilterAll();

    // Contacts.
    void OnBegin(b2Contact* contact);
    void OnEnd(b2Contact* contact);
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) const;
    std::uint32_t FindPair(const Collider2D& a, const Collider2D& b) const;
    std::uint32_t NewPair(Collider2D& a, Collider2D& b);
    void FreePair(std::uint32_t index);
    void QueuePair(std::uint32_t index);
    void Deliver();
    void DeliverPair(std::uint32_t index, std::uint32_t generation, bool ended);
    void FlushPairsOf(const Collider2D& c);
    void Notify(std::uint32_t index, int side, Kind kind);
    void FillCollision(const Pair& p, int side, bool withPoints, Collision2D& out) const;

    Scene* scene_;
    std::unique_ptr<Callbacks> callbacks_;
    std::unique_ptr<b2World> world_;
    b2Body* ground_ = nullptr;  // fixed anchor for joints without a connected body
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<HingeJoint2D*> joints_;
    std::vector<Collider2D*> pendingColliders_;
    std::vector<Collider2D*> building_;
    std::unique_ptr<ShapeList> shapeScratch_;  // reused by every collider build and reshape
    std::vector<Collider2D*> refused_;  // switched on but with shapes Box2D cannot take
    std::vector<HingeJoint2D*> pendingJoints_;
    std::vector<Rigidbody2D*> pendingForces_;
    std::vector<Rigidbody2D*> written_;  // bodies whose transform this step wrote
    std::vector<Collider2D*> scratchColliders_;
    std::vector<Pair> pairs_;
    std::vector<std::uint32_t> freePairs_;
    std::vector<std::uint64_t> pairKeys_;  // open addressing: collider id pair -> index in pairs_
    std::vector<std::uint32_t> pairSlots_;
    std::size_t pairCount_ = 0;
    std::vector<PairRef> changed_;  // pairs that began or ended since the last delivery
    std::vector<PairRef> delivering_;
    std::uint64_t stepIndex_ = 0;
    std::uint32_t matrixVersion_ = 0;
    bool stepping_ = false;
    bool jointsWaiting_ = false;  // a pending joint may be buildable now
};
