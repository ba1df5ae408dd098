/*
 * Pins the field names, their order and their default values for the rider's data records by
 * comparing text dumps with literal lists. The asset is created through the type registry by its
 * name, which checks the registration as well, while the small records are built directly.
 * FieldDump writes one name=value string per field and joins nested records with dots.
 */
#include "FieldDump.h"
#include "platform/TypeRegistry.h"
#include "rider/AnimalData.h"
#include "rider/DamageEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Names, order and defaults exactly as the content declares them: a typo here would silently turn
// a content field into an unknown one.
TEST(AnimalData, FreshAssetCarriesTheDefaultsInDeclarationOrder) {
    // The lookup uses the type's string name, so renaming the registered type breaks this test
    // even if the class still compiles. A null result must stop here, before create is called
    // through it.
    const auto* type = TypeRegistry::Instance().FindAsset("AnimalData");
    ASSERT_NE(type, nullptr);
    // The caller owns the new asset and sees it only as a DataAsset, so the dump has to find the
    // AnimalData fields from the object itself.
    std::unique_ptr<DataAsset> asset = type->create();
    // Any field added, renamed, moved or given another default must be changed here too. Some
    // defaults need tuning before use: health is 0, which the controller reports as an error at
    // Init, and CanDash is false, so dash tests set it. The check distance and rotation speed
    // appear under both motorData and alignmentData; these are separate fields that merely share
    // the values 10 and 5.
    const std::vector<std::string> expected = {
        "motorData.groundLayer=mask:0x0",
        "motorData.boxCastSize=(1, 1)",
        "motorData.raycastLength=0.3",
        "motorData.WalkSpeedMax=2.5",
        "motorData.WalkAcc=10",
        "motorData.RunSpeedMax=5",
        "motorData.RunAcc=10",
        "motorData.GroundBrakeAcc=6",
        "motorData.JumpSpeed=5",
        "motorData.JumpCooldown=0.55",
        "motorData.JumpGravityMultiplier=2",
        "motorData.FallGravityMultiplier=7",
        "motorData.AlignmentCheckDistance=10",
        "motorData.rotationSpeed=5",
        "motorData.GravityThreshold=-0.5",
        "motorData.DashSpeed=20",
        "motorData.DashCooldown=2",
        "motorData.CanDash=false",
        "motorData.CanRun=true",
        "motorData.AllowAirDash=true",
        "animatorData.hitColor=(0, 0, 0, 0)",
        "animatorData.flashDelay=0.1",
        "animatorData.maxRateOverDistance=80",
        "animatorData.numberOfFlashes=2",
        "animatorData.useJumpEffect=true",
        "animatorData.useMoveEffect=true",
        "audioData.idleSounds=list:0",
        "audioData.hitSounds=list:0",
        "audioData.walkSound.clip=\"\"",
        "audioData.walkSound.volume=0",
        "audioData.walkSound.RandomPitch=false",
        "audioData.walkSound.pitch=0",
        "audioData.runSound.clip=\"\"",
        "audioData.runSound.volume=0",
        "audioData.runSound.RandomPitch=false",
        "audioData.runSound.pitch=0",
        "audioData.jumpSound.clip=\"\"",
        "audioData.jumpSound.volume=0",
        "audioData.jumpSound.RandomPitch=false",
        "audioData.jumpSound.pitch=0",
        "audioData.dashSound.clip=\"\"",
        "audioData.dashSound.volume=0",
        "audioData.dashSound.RandomPitch=false",
        "audioData.dashSound.pitch=0",
        "audioData.landSound.clip=\"\"",
        "audioData.landSound.volume=0",
        "audioData.landSound.RandomPitch=false",
        "audioData.landSound.pitch=0",
        "audioData.idleSoundsDelay=0",
        "alignmentData.alignmentCheckDistance=10",
        "alignmentData.rotationSpeed=5",
        "healthData.health=0",
        "healthData.cooldownTime=0",
        "healthData.DamageLayers=mask:0x0",
        "healthData.impactDamageThreshold=0",
        "healthData.impactDamage=false",
        "staminaData.DepletionRate=0.2",
        "staminaData.FillRate=0.3",
        "staminaData.DashDepletionRate=0.5",
        "staminaData.runUsesStamina=false",
        "attackData.rangeWeapon=none",
        "attackData.meleeWeapon=none",
    };
    // Compares whole vectors, so an extra field fails just as a missing or misplaced one does.
    EXPECT_EQ(FieldDump::Of(*asset), expected);
}

TEST(AnimalData, SmallRecordsCarryTheirDefaults) {
    // Dumped on its own, the record has no path prefix; the values match those of the five sounds
    // nested in the asset above.
    AudioDetail detail;
    EXPECT_EQ(FieldDump::Of(detail),
              (std::vector<std::string>{"clip=\"\"", "volume=0", "RandomPitch=false", "pitch=0"}));
    EXPECT_FALSE(detail.HasClip());

    // This record is not part of the asset's dump, so its defaults are checked only here. The
    // event field is written as a count of its calls, which is 0 for a new entry.
    DamageEvents entry;
    EXPECT_EQ(FieldDump::Of(entry),
              (std::vector<std::string>{"minDamage=0", "isTriggered=false", "DamageEvent=calls:0"}));
}

}  // namespace
