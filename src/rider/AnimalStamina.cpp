/*
 * Keeps one stamina fraction that StaminaLoop refills and drains by rates per second, that Dash
 * lowers by a fixed cost, and that SetStamina overwrites. The loop and Dash do nothing until Init
 * has supplied the data.
 */
#include "rider/AnimalStamina.h"

#include "platform/Fields.h"
#include "platform/Math.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "rider/AnimalData.h"

void AnimalStamina::Init(const AnimalStaminaData& data) {
    staminaData = &data;
    _currentStamina = 1;
}

void AnimalStamina::StaminaLoop(bool isRunning) {
    if (!staminaData) return;
    // Depletion applies on every frame while running uses stamina, so a rider standing still only
    // gains the difference of the two rates.
    if (!isRunning || !staminaData->runUsesStamina) {
        _currentStamina += staminaData->FillRate * Time::deltaTime();
        if (_currentStamina > 1) _currentStamina = 1;
    }
    if (staminaData->runUsesStamina) {
        _currentStamina -= staminaData->DepletionRate * Time::deltaTime();
        if (_currentStamina < 0) _currentStamina = 0;
    }
}

void AnimalStamina::Dash() {
    if (!staminaData) return;
    _currentStamina -= staminaData->DashDepletionRate;
    if (_currentStamina <= 0) _currentStamina = 0;
}

// The amount counts whole bars: adding 1 to 0.3 gives 1.3, which SetStamina cuts to 1.
void AnimalStamina::AddStamina(int amount) { SetStamina(_currentStamina + static_cast<float>(amount)); }

void AnimalStamina::SetStamina(float value) {
    // A NaN or infinite value keeps the present stamina, because a stored NaN would survive the
    // loop's comparisons and additions.
    _currentStamina = Mathf::IsFinite(value) ? Mathf::Clamp01(value) : _currentStamina;
}

void AnimalStamina::Describe(Fields& f) { f("_currentStamina", _currentStamina, FieldUse::State); }

SUNDOWN_REGISTER_COMPONENT(AnimalStamina);
