/*
 * Forwards trigger and collision contacts to the result panel, looking the panel up through Owner
 * each time so that a destroyed one is never called.
 */
#include "flow/CowboyFinishLineCollisionRelay.h"

#include "flow/CowboyWinLosePanel.h"
#include "platform/Fields.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"

SUNDOWN_REGISTER_COMPONENT(CowboyFinishLineCollisionRelay);

void CowboyFinishLineCollisionRelay::SetOwner(CowboyWinLosePanel* panel) {
    owner = panel;
    // A null panel stores an empty weak pointer, which counts as expired, so Owner returns null
    // for it as well.
    ownerAlive = panel ? panel->Lifetime() : std::weak_ptr<const void>{};
}

CowboyWinLosePanel* CowboyFinishLineCollisionRelay::Owner() const {
    return ownerAlive.expired() ? nullptr : owner;
}

void CowboyFinishLineCollisionRelay::Describe(Fields& f) {
    CowboyWinLosePanel* current = Owner();
    f("owner", current, FieldUse::State);
}

void CowboyFinishLineCollisionRelay::OnTriggerEnter2D(Collider2D& other) {
    if (CowboyWinLosePanel* panel = Owner()) panel->CheckFinishLineOrDeathZone(&other.gameObject());
}

void CowboyFinishLineCollisionRelay::OnCollisionEnter2D(const Collision2D& collision) {
    // A collision may carry no object, and such a contact is dropped.
    if (CowboyWinLosePanel* panel = Owner(); panel && collision.gameObject)
        panel->CheckFinishLineOrDeathZone(collision.gameObject);
}
