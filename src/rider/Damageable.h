#pragma once
// Marks a hazard (cactus, spikes) and says how much damage one contact with it deals. A single-use
// hazard deals its damage only once.
#include "platform/Component.h"

class Damageable : public Component {
    SUNDOWN_COMPONENT(Damageable)

public:
    int damageAmount = 0;    // damage per contact
    bool singleUse = false;  // deals its damage only once

private:
    bool once = false;  // a single-use hazard has dealt its damage

public:
    // Reading the amount is what spends a single-use hazard: the first read gives the damage, every
    // later one 0.
    int DamageAmount();

    void Describe(Fields& f) override;
};
