#pragma once
// One weapon panel of the HUD: the weapon's kind and name, its ammunition (red when empty) and a
// readiness lamp that goes black on a use made during a cool-down and green once the weapon's
// reload time has passed. It repaints on events only: Init, a reported use and the weapon's own
// ammunition event.
#include "combat/WeaponType.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"

class Text;
class UiImage;
class Weapon;

class WeaponUI : public Component {
    SUNDOWN_COMPONENT(WeaponUI)
public:
    static constexpr Color kBlack{0, 0, 0, 1};
    static constexpr Color kRed{1, 0, 0, 1};
    static constexpr Color kGreen{0, 1, 0, 1};

    Text* weaponType = nullptr;
    Text* weaponName = nullptr;
    Text* weaponAmmo = nullptr;
    UiImage* weaponStateImg = nullptr;

private:
    Weapon* weapon = nullptr;

public:
    const Weapon* ShownWeapon() const { return weapon; }

    // Shows `weapon` (nothing for a missing one) and repaints from it.
    void Init(Weapon* weapon);
    void UpdateAmmoTxt(const Weapon* weapon);
    void UpdateStateImg(const Weapon* weapon);
    void UpdateUI(const Weapon* weapon);

    // "5/10": the count, then the capacity in its shortest form (a fraction shows).
    static std::string AmmoText(int currentAmmo, float ammoCapacity);

    void OnDestroy() override;
    void Describe(Fields& f) override;

private:
    void Weapon_OnAmmoChanged(AmmoType ammoType, int amount);
    Sequence Cooldown(const Weapon* weapon);

    Subscription ammoChanged_;
};
