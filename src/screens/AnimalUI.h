#pragma once
// The rider's HUD: a health slider, a stamina fill and the two weapon panels. It binds to whichever
// rider announces itself, repaints health and the panels on the rider's static events, and reads
// only the stamina every frame.
#include "platform/Component.h"
#include "platform/Event.h"

#include <memory>

class AnimalController;
class Slider;
class UiImage;
class Weapon;
class WeaponUI;

class AnimalUI : public Component {
    SUNDOWN_COMPONENT(AnimalUI)
public:
    Slider* healthSlider = nullptr;
    UiImage* staminaImage = nullptr;
    WeaponUI* rangeWeaponUI = nullptr;
    WeaponUI* meleeWeaponUI = nullptr;

private:
    AnimalController* animalController = nullptr;
    bool isInitialized = false;

public:
    bool IsInitialized() const { return isInitialized; }
    AnimalController* Controller() const { return animalController; }

    // Sets the panels up for the bound rider's weapons and fills both bars.
    void Init();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Describe(Fields& f) override;

private:
    void AnimalController_OnInit(AnimalController* controller, bool isInit);
    void AnimalController_OnHealthChange(float value);
    void AnimalController_OnWeaponUsed(Weapon* weapon);

    Subscription onInit_, onHealthChange_, onWeaponUsed_;
    std::weak_ptr<const void> controllerLifetime_;  // the rider may go before the HUD
};
