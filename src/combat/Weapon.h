#pragma once
// A weapon as a shared data asset (the bow, the sword). Its tuning, ammunition and readiness arrive
// with the weapons; the rider's records and events refer to it already.
#include "platform/DataAsset.h"

class Weapon : public DataAsset {
    SUNDOWN_ASSET(Weapon)
};
