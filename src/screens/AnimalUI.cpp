/*
 * Binds the HUD to a rider through static events subscribed in Awake and released in OnDestroy.
 * The init event stores the rider and runs Init, which sets up the panels and opens the way for
 * health and stamina updates. Health and weapon changes arrive as events, while Update polls
 * stamina. The rider pointer is used only after its lifetime token is checked.
 */
#include "screens/AnimalUI.h"

#include "combat/Weapon.h"
#include "platform/Fields.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiImage.h"
#include "rider/AnimalController.h"
#include "rider/AnimalData.h"
#include "screens/WeaponUI.h"

SUNDOWN_REGISTER_COMPONENT(AnimalUI);

void AnimalUI::Describe(Fields& f) {
    f("healthSlider", healthSlider)("staminaImage", staminaImage);
    f("rangeWeaponUI", rangeWeaponUI)("meleeWeaponUI", meleeWeaponUI);
    f("animalController", animalController, FieldUse::State)("isInitialized", isInitialized, FieldUse::State);
}

void AnimalUI::Awake() {
    onInit_ = AnimalController::OnInit.Subscribe(this, &AnimalUI::AnimalController_OnInit);
    onHealthChange_ =
        AnimalController::OnHealthChange.Subscribe(this, &AnimalUI::AnimalController_OnHealthChange);
    onWeaponUsed_ = AnimalController::OnWeaponUsed.Subscribe(this, &AnimalUI::AnimalController_OnWeaponUsed);
}

void AnimalUI::OnDestroy() {
    onInit_.Reset();
    onHealthChange_.Reset();
    onWeaponUsed_.Reset();
}

void AnimalUI::AnimalController_OnInit(AnimalController* controller, bool isInit) {
    if (!isInit) return;
    animalController = controller;
    // A raw pointer can't tell that its rider is gone, so this token is kept beside it. A null
    // controller gives an empty token, which reads as expired.
    controllerLifetime_ = controller ? controller->Lifetime() : std::weak_ptr<const void>();
    Init();
}

void AnimalUI::Init() {
    // The lifetime test must come before animalData is read, since a destroyed rider leaves the
    // pointer non-null.
    if (animalController && !controllerLifetime_.expired() && animalController->animalData) {
        const AnimalAttackData& attack = animalController->animalData->attackData;
        if (attack.rangeWeapon && rangeWeaponUI) rangeWeaponUI->Init(attack.rangeWeapon);
        if (attack.meleeWeapon && meleeWeaponUI) meleeWeaponUI->Init(attack.meleeWeapon);
    }
    if (healthSlider) {
        // With a maximum of 1 the slider takes health as a fraction, so 0.25 shows a quarter bar.
        healthSlider->SetMaxValue(1);
        healthSlider->SetValue(1);
    }
    if (staminaImage) staminaImage->fillAmount = 1;
    isInitialized = true;
}

void AnimalUI::AnimalController_OnHealthChange(float value) {
    if (isInitialized && healthSlider) healthSlider->SetValue(value);
}

void AnimalUI::AnimalController_OnWeaponUsed(Weapon* weapon) {
    if (!weapon) return;
    // Stays null for an unassigned panel or a type outside the two cases, and the event is then
    // dropped.
    WeaponUI* panel = nullptr;
    switch (weapon->type) {
        case WeaponType::Melee: panel = meleeWeaponUI; break;
        case WeaponType::Range: panel = rangeWeaponUI; break;
    }
    if (!panel) return;
    panel->UpdateAmmoTxt(weapon);
    panel->UpdateStateImg(weapon);
}

void AnimalUI::Update() {
    if (isInitialized && animalController && !controllerLifetime_.expired() && staminaImage)
        staminaImage->fillAmount = animalController->AnimalStamina();
}
