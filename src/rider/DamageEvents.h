#pragma once
// A health threshold with an authored event, one entry of the health module's list. The entries live
// in the scene with the health module (not in the shared data asset), so each rider has its own
// `isTriggered` flags, reset only when the level loads again.
#include "platform/AuthoredEvent.h"
#include "platform/Fields.h"

struct DamageEvents {
    float minDamage = 0;        // health fraction (0..1) at or below which the entry fires
    bool isTriggered = false;   // fired; never fires again while the level runs
    AuthoredEvent DamageEvent;  // invoked once, without arguments, when the entry fires

    void Describe(Fields& f) {
        f("minDamage", minDamage);
        f("isTriggered", isTriggered);
        f("DamageEvent", DamageEvent);
    }
};
