// A weapon's ammunition: pickups of its own type fill it up to the capacity, with one notification.
#include "combat/Weapon.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// One pickup: a weapon for arrows holding `start` is given `amount` of type `given`.
struct AmmoCase {
    const char* what;
    int start;
    float capacity;
    AmmoType given;
    int amount;
    int expected;
    bool notified;
};

// For the matching type the result is start plus amount, cut to the whole part of the capacity: 3
// + 5 = 8, while 8 + 5 = 13 becomes 10. There is no floor, so 1 - 4 gives -3.
TEST(Weapon, AddAmmoFillsOnlyItsOwnTypeUpToTheCapacity) {
    const AmmoCase cases[] = {
        {"another type changes nothing", 3, 10, AmmoType::Bullets, 5, 3, false},
        {"no type changes nothing", 3, 10, AmmoType::None, 5, 3, false},
        {"within capacity adds", 3, 10, AmmoType::Arrows, 5, 8, true},
        {"past capacity clamps", 8, 10, AmmoType::Arrows, 5, 10, true},
        {"a fractional capacity truncates", 8, 10.7f, AmmoType::Arrows, 5, 10, true},
        {"exactly the capacity stays", 5, 10, AmmoType::Arrows, 5, 10, true},
        {"no lower bound", 1, 10, AmmoType::Arrows, -4, -3, true},
        {"a huge pickup does not wrap", 5, 10, AmmoType::Arrows, INT_MAX, 10, true},
    };
    for (const AmmoCase& c : cases) {
        SCOPED_TRACE(c.what);
        Weapon w;
        w.ammoType = AmmoType::Arrows;
        w.currentAmmo = c.start;
        w.ammoCapacity = c.capacity;
        std::vector<std::pair<AmmoType, int>> heard;
        Subscription s = w.OnAmmoChanged.Subscribe([&](AmmoType t, int n) { heard.push_back({t, n}); });
        w.AddAmmo(c.given, c.amount);
        EXPECT_EQ(w.currentAmmo, c.expected);
        if (c.notified) {
            // An assertion, because the next lines index the first entry and must not run on an
            // empty list.
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0].first, AmmoType::Arrows);
            // Listeners hear the new total, not the amount picked up: 3 plus 5 is announced as 8.
            EXPECT_EQ(heard[0].second, c.expected);
        } else {
            EXPECT_TRUE(heard.empty());
        }
    }
}

TEST(Weapon, ResetWeaponRefillsToTheTruncatedCapacity) {
    Weapon w;
    w.ammoCapacity = 10.7f;
    w.currentAmmo = 2;
    // The fraction is dropped as in AddAmmo, so 10.7 refills to 10.
    w.ResetWeapon();
    EXPECT_EQ(w.currentAmmo, 10);
}

}  // namespace
