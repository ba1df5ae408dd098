// Pickups: an accepted tag releases the whole list once and switches the trigger off; the rider
// controller consumes the elements in list order.
#include "combat/ElementSource.h"
#include "combat/Weapon.h"
#include "platform/physics/CircleCollider2D.h"
#include "rider/AnimalHealth.h"
#include "rider/AnimalStamina.h"
#include "rider/RiderWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A rider on flat ground whose bow holds 2 of 10 arrows, which leaves room both to add ammo and to
// run into the capacity.
class Pickups : public ::testing::Test, public RiderWorld {
protected:
    Pickups() {
        Log::SetStderr(false);
        bow.ammoType = AmmoType::Arrows;
        bow.ammoCapacity = 10;
        bow.currentAmmo = 2;
        data.attackData.rangeWeapon = &bow;
        data.healthData.health = 100;
        FlatGround();
        BuildRider();
    }
    ~Pickups() override { Log::SetStderr(true); }

    // Builds a trigger circle of radius 0.4 centred at height 0.8, so it reaches from 0.4 to 1.2
    // above zero. The listener adds to the fixture's shared count, which a test with several
    // pickups has to reset itself.
    ElementSource* Pickup(float x, std::vector<ElementInfo> elements,
                          std::vector<std::string> tags = {"Player"}) {
        SceneObject* o = scene.CreateObject("Pickup");
        o->transform().SetPosition({x, 0.8f, 0});
        auto* trigger = o->AddComponent<CircleCollider2D>();
        trigger->SetRadius(0.4f);
        trigger->SetTrigger(true);
        auto* source = o->AddComponent<ElementSource>();
        source->myCollider = trigger;
        source->elements = std::move(elements);
        source->tags = std::move(tags);
        source->OnElementReleaseEvent.AddListener([this](const OperationArg&) { ++effects; });
        return source;
    }

    Weapon bow;
    int effects = 0;
};

TEST_F(Pickups, AnAcceptedTagReleasesTheListOnceAndSwitchesTheTriggerOff) {
    struct Case {
        const char* what;
        std::vector<std::string> tags;
        // One release per matching entry in the tag list, so listing Player twice releases twice
        // on a single contact.
        int releases;
    } cases[] = {{"the default tag", {"Player"}, 1},
                 {"another tag", {"Enemy"}, 0},
                 {"a tag listed twice", {"Player", "Player"}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        effects = 0;
        int heard = 0;
        Subscription s = ElementSource::OnElementRelease.Subscribe(
            [&](const std::vector<ElementInfo>& list) { heard += list.size() == 1 ? 1 : 100; });
        rider->transform().SetPosition({0, 0, 0});
        ElementSource* source = Pickup(0, {{"arrows", 1, ElementType::Ammo, AmmoType::Arrows}}, c.tags);
        Frames(30);
        EXPECT_EQ(heard, c.releases);
        EXPECT_EQ(effects, c.releases);
        // Only an accepted tag switches the trigger off; after a refused one it stays ready for
        // others.
        EXPECT_EQ(source->myCollider->enabled(), c.releases == 0);
        // Riding back and forth through it later gives nothing more.
        rider->transform().SetPosition({3, 0, 0});
        Frames(5);
        rider->transform().SetPosition({0, 0, 0});
        Frames(5);
        EXPECT_EQ(heard, c.releases);
        // The next case puts its pickup at the same place, so this one is destroyed and a frame
        // run before going on.
        engine.Destroy(&source->gameObject());
        Frames(1);
    }
}

TEST_F(Pickups, TheControllerConsumesEachElementInListOrder) {
    AnimalHealth* health = rider->AddComponent<AnimalHealth>();
    AnimalStamina* stamina = rider->AddComponent<AnimalStamina>();
    controller->animalHealth = health;
    controller->animalStamina = stamina;
    Frames(2);  // Init
    // Lowered after Init so there is something to refill: stamina to 0.2, health from 100 to 50.
    stamina->SetStamina(0.2f);
    health->TakeDamage(50, nullptr);
    std::vector<std::string> order;
    // Subscribed after the damage, so the drop to 50 isn't recorded and the list starts with the
    // pickup's own changes.
    Subscription a =
        bow.OnAmmoChanged.Subscribe([&](AmmoType, int n) { order.push_back("ammo " + std::to_string(n)); });
    Subscription h = AnimalController::OnHealthChange.Subscribe(
        [&](float f) { order.push_back("health " + std::to_string(static_cast<int>(f * 100 + 0.5f))); });
    Pickup(0.5f, {{"bullets", 9, ElementType::Ammo, AmmoType::Bullets},
                  {"arrows", 5, ElementType::Ammo, AmmoType::Arrows},
                  {"heart", 30, ElementType::Health, AmmoType::None},
                  {"arrows again", 5, ElementType::Ammo, AmmoType::Arrows},
                  {"canteen", 1, ElementType::Stamina, AmmoType::None}});
    Frames(30);
    // Bullets don't fit the bow and leave no entry. Then 2 + 5 arrows make 7, 50 + 30 health makes
    // 80, and 7 + 5 is capped at 10. Stamina isn't recorded in this list, so it is checked
    // separately below.
    EXPECT_EQ(order, (std::vector<std::string>{"ammo 7", "health 80", "ammo 10"}));
    EXPECT_EQ(bow.currentAmmo, 10);
    EXPECT_FLOAT_EQ(stamina->Stamina(), 1.0f);
    EXPECT_EQ(health->CurrentHealth(), 80);
}

}  // namespace
