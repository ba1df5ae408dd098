/*
 * Shows one weapon's type, name and ammo, with a lamp for its reload. Init binds the weapon and
 * fills the labels; after that its ammo event refreshes the count, while the lamp changes only
 * through Init or UpdateUI.
 */
#include "screens/WeaponUI.h"

#include "combat/Weapon.h"
#include "platform/Fields.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

#include <fmt/format.h>

SUNDOWN_REGISTER_COMPONENT(WeaponUI);

void WeaponUI::Describe(Fields& f) {
    f("weaponType", weaponType)("weaponName", weaponName)("weaponAmmo", weaponAmmo);
    f("weaponStateImg", weaponStateImg);
    f("weapon", weapon, FieldUse::State);
}

void WeaponUI::Init(Weapon* w) {
    // A null weapon leaves the panel showing what it had.
    if (!w) return;
    weapon = w;
    ammoChanged_ = w->OnAmmoChanged.Subscribe(this, &WeaponUI::Weapon_OnAmmoChanged);
    if (weaponType) weaponType->text = std::string(EnumNames<WeaponType>::names[static_cast<int>(w->type)]);
    if (weaponName) weaponName->text = w->weaponName;
    UpdateAmmoTxt(w);
    UpdateStateImg(w);
}

// Ends the subscription so the weapon does not call a destroyed panel.
void WeaponUI::OnDestroy() { ammoChanged_.Reset(); }

// The arguments are ignored and the count is read from the weapon, so currentAmmo must be updated
// before the event is raised.
void WeaponUI::Weapon_OnAmmoChanged(AmmoType /*ammoType*/, int /*amount*/) { UpdateAmmoTxt(weapon); }

std::string WeaponUI::AmmoText(int currentAmmo, float ammoCapacity) {
    // fmt's default float form is the shortest that reads back the same: 10 -> "10", 7.5 -> "7.5".
    return fmt::format("{}/{}", currentAmmo, ammoCapacity);
}

void WeaponUI::UpdateAmmoTxt(const Weapon* w) {
    if (!w || !weaponAmmo) return;
    // Melee weapons show no count.
    if (w->type == WeaponType::Melee) {
        weaponAmmo->text.clear();
        return;
    }
    weaponAmmo->text = AmmoText(w->currentAmmo, w->ammoCapacity);
    weaponAmmo->color = w->currentAmmo == 0 ? kRed : kBlack;
}

void WeaponUI::UpdateStateImg(const Weapon* w) {
    // A ready weapon leaves the lamp's colour as it is.
    if (!w || w->IsReady) return;
    if (weaponStateImg) weaponStateImg->color = kBlack;
    // Each not-ready report gets its own count-down; the first to end turns the lamp green.
    StartSequence(Cooldown(w));
}

void WeaponUI::UpdateUI(const Weapon* w) {
    UpdateAmmoTxt(w);
    UpdateStateImg(w);
}

Sequence WeaponUI::Cooldown(const Weapon* w) {
    // reloadTime is read once, as the wait begins; later changes do not alter it.
    co_await WaitSeconds(w->reloadTime);
    if (weaponStateImg) weaponStateImg->color = kGreen;
}
