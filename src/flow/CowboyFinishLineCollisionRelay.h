#pragma once
// Put on the rider's objects by the result panel when the panel sits elsewhere: passes every
// contact that begins on this object to the panel's finish-line and death-zone test. At most one per
// object; a relay whose panel is gone ignores contacts.
#include "platform/Component.h"

#include <memory>

class CowboyWinLosePanel;

class CowboyFinishLineCollisionRelay : public Component {
    SUNDOWN_COMPONENT(CowboyFinishLineCollisionRelay)
public:
    void SetOwner(CowboyWinLosePanel* panel);
    CowboyWinLosePanel* Owner() const;

    void Describe(Fields& f) override;
    void OnTriggerEnter2D(Collider2D& other) override;
    void OnCollisionEnter2D(const Collision2D& collision) override;

private:
    CowboyWinLosePanel* owner = nullptr;  // not owned
    std::weak_ptr<const void> ownerAlive;
};
