#pragma once
// The rider's stamina, a fraction 0..1 that running and dashing spend and that refills over time.
// The controller initialises it, runs StaminaLoop once per frame and reads it to decide whether the
// rider may run or dash.
#include "platform/Component.h"

struct AnimalStaminaData;

class AnimalStamina : public Component {
    SUNDOWN_COMPONENT(AnimalStamina)

private:
    float _currentStamina = 0;  // 0..1; full after Init
    const AnimalStaminaData* staminaData = nullptr;

public:
    void Init(const AnimalStaminaData& data);
    // Once per frame, with the raw run input.
    void StaminaLoop(bool isRunning);
    void Dash();
    void AddStamina(int amount);

    float Stamina() const { return _currentStamina; }
    // The controller spends dash stamina and adds pickups on the value directly; kept within 0..1.
    void SetStamina(float value);

    void Describe(Fields& f) override;
};
