#pragma once
// An arrow in flight. Launched with a velocity, it may turn along it while flying; its first
// contact stops it, a solid contact (or a trigger contact when the weapon's projectiles are sticky)
// embeds it as a kinematic child of what it hit, a trigger contact damages a destructible, and a
// hit body gets a horizontal knockback. Two seconds after a contact the arrow is detached and
// deactivated; the ranged attack's pool then hands it out again.
#include "platform/Component.h"
#include "platform/Math.h"

#include <memory>

class Collider2D;
class Rigidbody2D;
class Weapon;

class ProjectileHandler : public Component {
    SUNDOWN_COMPONENT(ProjectileHandler)

public:
    static constexpr float kDeactivateDelay = 2;  // seconds after a contact
    static constexpr float kReleaseDelay = 0.1f;  // seconds before checking the host lets go

    Rigidbody2D* rb = nullptr;

private:
    Weapon* weapon = nullptr;  // read at each contact
    bool isActive = false;     // launch to first contact; gates the alignment only
    SceneObject* connectedSceneObject = nullptr;

public:
    void Init(Vec2 dir, float shootForce, Weapon* weapon);
    // True when myTransform lies left of targetTransform in world x.
    static bool IsSceneObjectAtFront(const Transform& myTransform, const Transform& targetTransform);

    bool IsActive() const { return isActive; }
    SceneObject* ConnectedSceneObject() const { return connectedSceneObject; }
    // Back to a fresh, unlaunched arrow: loose, dynamic, simulated, at rest (the pool calls it).
    void ResetForReuse();

    void Update() override;
    void OnCollisionEnter2D(const Collision2D& collision) override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;
    void Describe(Fields& f) override;

private:
    void Collided(Transform& hit, bool isSticky);
    void Loosen();  // dynamic and simulated again
    Sequence DelayDeactivate(float delay);
    Sequence DelayDisable(Rigidbody2D* rbBody, std::weak_ptr<const void> alive, float delay);
    Sequence Exit(SceneObject* obj, Collider2D* left, std::weak_ptr<const void> alive);
    bool StillInside(const Collider2D& host) const;  // the arrow's collider centre lies in `host`
};
