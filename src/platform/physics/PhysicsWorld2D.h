#pragma once
// The physics of one scene: owns its Box2D world (gravity (0, -9.81), 8 velocity and 3 position
// iterations per step) and everything the scene's bodies, colliders and joints put into it.
//
// One step: build what was switched on since the last step, pick up transforms that game code moved
// (teleports, kinematic bodies under moving parents), run Box2D, write the new poses of moving
// bodies back to their transforms, then deliver the contact notifications collected during the step
// (ContactPairs keeps them and says in what order they come). Game code never runs inside Box2D's
// callbacks; everything it changes in a notification happens between steps. A collider that leaves
// the world (switched off, deactivated, destroyed) ends its contacts at once, while both parties
// are still alive.
//
// The queries (casts, overlaps) are PhysicsQueries2D's; the world's calls hand them over.
#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "platform/physics/ContactPairs.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsDebugDraw.h"
#include "platform/physics/PhysicsQueries2D.h"
#include "platform/physics/RaycastHit2D.h"

#include <cstdint>
#include <memory>
#include <vector>

class b2Body;
class b2Fixture;
class b2World;
class ShapeList;
struct ShapeMap;
class Collider2D;
class HingeJoint2D;
class Rigidbody2D;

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
                         LayerMask mask = Layers::kDefaultRaycastLayers) {
        return queries_.BoxCast(origin, size, angle, direction, distance, mask);
    }
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance,
                         LayerMask mask = Layers::kDefaultRaycastLayers) {
        return queries_.Raycast(origin, direction, distance, mask);
    }
    int OverlapCircle(Vec2 point, float radius, LayerMask mask, std::vector<Collider2D*>& results) {
        return queries_.OverlapCircle(point, radius, mask, results);
    }
    Collider2D* OverlapPoint(Vec2 point, LayerMask mask = Layers::kDefaultRaycastLayers) {
        return queries_.OverlapPoint(point, mask);
    }

    void DebugDraw(PhysicsDebugDraw& out);

    std::size_t BodyCount() const { return bodies_.size(); }
    std::size_t ColliderCount() const { return colliders_.size(); }
    std::size_t TouchingPairCount() const { return contacts_.TouchingCount(); }  // pairs in contact now

    // Picks up Physics2D::gravity().
    void ApplyGravity();

private:
    friend class Rigidbody2D;
    friend class Collider2D;
    friend class HingeJoint2D;
    friend class PhysicsQueries2D;
    class Callbacks;

    // Called by the components.
    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    void ApplyBodySettings(Rigidbody2D& rb);
    void ApplyInterpolation(Rigidbody2D& rb);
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
    void SyncMovedBodies();
    void WritePose(Rigidbody2D& rb);
    void ListMoving();
    void RefilterAll();

    template <typename Owner, typename Fn>
    static void Drain(TransformWatch::List& list, Fn&& fn);

    // Box2D's contact filter: the layers' collision matrix.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) const;

    Scene* scene_;
    std::unique_ptr<Callbacks> callbacks_;
    std::unique_ptr<b2World> world_;
    b2Body* ground_ = nullptr;  // fixed anchor for joints without a connected body
    std::vector<Rigidbody2D*> bodies_;
    std::vector<b2Body*> handles_;        // bodies_[i]'s Box2D body, packed for the write-back
    std::vector<std::uint8_t> wasAwake_;  // bodies_[i] was awake after the last step
    // Slots of the bodies Box2D moves (simulated, not static), ascending: the write-back looks at
    // these alone. Listed again after a body comes, goes, or changes its type or simulated flag.
    std::vector<std::uint32_t> moving_;
    bool movingStale_ = true;
    std::vector<Collider2D*> colliders_;
    std::vector<HingeJoint2D*> joints_;
    std::vector<Collider2D*> pendingColliders_;
    std::vector<Collider2D*> building_;
    std::unique_ptr<ShapeList> shapeScratch_;     // reused by every collider build and reshape
    std::vector<Collider2D*> refused_;            // switched on but with shapes Box2D cannot take
    std::vector<Collider2D*> removingColliders_;  // RemoveBody's copy of a body's colliders, kept for reuse
    std::vector<HingeJoint2D*> pendingJoints_;
    std::vector<Rigidbody2D*> pendingForces_;
    std::vector<Rigidbody2D*> written_;  // bodies whose transform this step wrote
    std::vector<Rigidbody2D*> interpolating_;
    std::vector<Collider2D*> scratchColliders_;
    // Bodies and colliders whose transforms changed since the last look (TransformWatch).
    TransformWatch::List movedBodies_;
    TransformWatch::List movedColliders_;
    ContactPairs contacts_;
    PhysicsQueries2D queries_;
    std::uint64_t stepIndex_ = 0;
    std::uint32_t matrixVersion_ = 0;
    bool stepping_ = false;
    bool jointsWaiting_ = false;  // a pending joint may be buildable now
    bool forcesGiven_ = false;    // Box2D holds forces to clear after the next step
};
