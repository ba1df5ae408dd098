#include "combat/ProjectileHandler.h"

#include "combat/Weapon.h"
#include "platform/Fields.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "rider/IDestructible.h"

#include <cmath>

SUNDOWN_REGISTER_COMPONENT(ProjectileHandler);

void ProjectileHandler::Init(Vec2 dir, float shootForce, Weapon* firedBy) {
    if (rb) rb->SetVelocity(dir * shootForce);
    weapon = firedBy;
    isActive = true;
}

bool ProjectileHandler::IsSceneObjectAtFront(const Transform& myTransform, const Transform& targetTransform) {
    return myTransform.position().x < targetTransform.position().x;
}

void ProjectileHandler::Update() {
    if (!isActive || !rb || !weapon || !weapon->projectileSettings.alignToDirection) return;
    const Vec2 v = rb->velocity();
    transform().SetRotation(std::atan2(v.y, v.x) * 57.29578f);
}

void ProjectileHandler::OnCollisionEnter2D(const Collision2D& collision) {
    // A solid contact always embeds and never damages, whatever the weapon's settings.
    if (collision.transform) Collided(*collision.transform, true);
}

void ProjectileHandler::OnTriggerEnter2D(Collider2D& other) {
    Collided(other.transform(), weapon && weapon->projectileSettings.isSticky);
    if (!weapon) return;
    if (IDestructible* target = other.gameObject().GetComponent<IDestructible>())
        target->TakeDamage(weapon->damage, &transform());
}

void ProjectileHandler::OnTriggerExit2D(Collider2D& other) {
    if (weapon && weapon->projectileSettings.isSticky && gameObject().activeInHierarchy())
        StartSequence(Exit(&other.gameObject(), &other, other.Lifetime()));
}

void ProjectileHandler::Collided(Transform& hit, bool isSticky) {
    isActive = false;
    if (rb) {
        rb->SetVelocity({0, 0});
        rb->SetTotalForce({0, 0});
    }
    StartSequence(DelayDeactivate(kDeactivateDelay));
    Rigidbody2D* hitBody = hit.gameObject().GetComponent<Rigidbody2D>();
    if (isSticky) {
        if (rb) rb->SetKinematic(true);
        transform().SetParent(&hit, true);
        if (hitBody) StartSequence(DelayDisable(hitBody, hitBody->Lifetime(), kReleaseDelay));
        connectedSceneObject = &hit.gameObject();
    }
    if (weapon && weapon->KnockbackForce >= 0 && hitBody) {
        const float push =
            IsSceneObjectAtFront(transform(), hit) ? weapon->KnockbackForce : -weapon->KnockbackForce;
        hitBody->AddForce({push, 0}, ForceMode2D::Impulse);
    }
}

void ProjectileHandler::Loosen() {
    if (!rb) return;
    rb->SetKinematic(false);
    rb->SetSimulated(true);
}

Sequence ProjectileHandler::DelayDeactivate(float delay) {
    co_await WaitSeconds(delay);
    transform().SetParent(nullptr, true);
    connectedSceneObject = nullptr;
    // Deactivating ends every pending sequence of this arrow, this one included.
    gameObject().SetActive(false);
}

Sequence ProjectileHandler::DelayDisable(Rigidbody2D* rbBody, std::weak_ptr<const void> alive, float delay) {
    co_await WaitSeconds(delay);
    // A host destroyed meanwhile counts as no longer simulated: the arrow falls.
    if (alive.expired() || !rbBody->simulated()) Loosen();
}

Sequence ProjectileHandler::Exit(SceneObject* obj, Collider2D* left, std::weak_ptr<const void> alive) {
    co_await WaitSeconds(kReleaseDelay);
    if (!connectedSceneObject || connectedSceneObject != obj) co_return;
    // Embedding makes the arrow kinematic, and a kinematic body keeps no contact with a static one:
    // that ends the contact though the arrow still sits in the host. Only a host that has really
    // moved away lets go; otherwise the arrow would drop, touch the host again and hurt it again.
    if (!alive.expired() && left->IsInWorld() && StillInside(*left)) co_return;
    Loosen();
    transform().SetParent(nullptr, true);
    connectedSceneObject = nullptr;
}

bool ProjectileHandler::StillInside(const Collider2D& host) const {
    const Collider2D* own = gameObject().GetComponent<Collider2D>();
    if (!own) return false;
    return host.OverlapPoint(own->transform().TransformPoint(Vec3(own->offset(), 0)).xy());
}

void ProjectileHandler::ResetForReuse() {
    transform().SetParent(nullptr, true);
    Loosen();
    if (rb) {
        rb->SetVelocity({0, 0});
        rb->SetAngularVelocity(0);
        rb->SetTotalForce({0, 0});
    }
    weapon = nullptr;
    isActive = false;
    connectedSceneObject = nullptr;
}

void ProjectileHandler::Describe(Fields& f) {
    f("rb", rb);
    f("weapon", weapon, FieldUse::State)("isActive", isActive, FieldUse::State);
    f("connectedSceneObject", connectedSceneObject, FieldUse::State);
}
