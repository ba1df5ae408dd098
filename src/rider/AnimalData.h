#pragma once
// All tuning of one rider: a shared data asset holding one record per rider module. The controller
// hands each record to its module at initialisation; modules keep a non-owning pointer and never
// write to it, so several riders may share one asset. Units: world units, seconds, and fractions
// 0..1 for stamina and health thresholds.
#include "platform/DataAsset.h"
#include "platform/Fields.h"
#include "platform/Math.h"
#include "rider/AudioDetail.h"

#include <vector>

class Weapon;

// Read by the motor; groundLayer also goes to the aligner.
struct AnimalMotorData {
    LayerMask groundLayer;              // layers the ground check (and the aligner's ray) hits
    Vec2 boxCastSize{1, 1};             // ground-check box, also the stuck-test box
    float raycastLength = 0.3f;         // how far the ground-check box is swept down
    float WalkSpeedMax = 2.5f;          // target speed at full input, walking
    float WalkAcc = 10;                 // force gain towards the target, walking
    float RunSpeedMax = 5;              // target speed at full input, running; 1 in the normalised velocity
    float RunAcc = 10;                  // force gain, running
    float GroundBrakeAcc = 6;           // force gain without movement input (braking towards 0)
    float JumpSpeed = 5;                // upward impulse of a jump
    float JumpCooldown = 0.55f;         // seconds after a jump before the next one
    float JumpGravityMultiplier = 2;    // air gravity scale while rising faster than the threshold
    float FallGravityMultiplier = 7;    // air gravity scale otherwise
    float AlignmentCheckDistance = 10;  // unused: the aligner reads its own record
    float rotationSpeed = 5;            // unused, likewise
    float GravityThreshold = -0.5f;     // fall scale applies below a vertical speed of -GravityThreshold
    float DashSpeed = 20;               // horizontal impulse of a dash
    float DashCooldown = 2;             // seconds a dash lasts (body collider off)
    bool CanDash = false;
    bool CanRun = true;
    bool AllowAirDash = true;  // clear: a dash asked for in the air waits for the ground

    void Describe(Fields& f) {
        f("groundLayer", groundLayer)("boxCastSize", boxCastSize)("raycastLength", raycastLength);
        f("WalkSpeedMax", WalkSpeedMax)("WalkAcc", WalkAcc)("RunSpeedMax", RunSpeedMax)("RunAcc", RunAcc);
        f("GroundBrakeAcc", GroundBrakeAcc)("JumpSpeed", JumpSpeed)("JumpCooldown", JumpCooldown);
        f("JumpGravityMultiplier", JumpGravityMultiplier)("FallGravityMultiplier", FallGravityMultiplier);
        f("AlignmentCheckDistance", AlignmentCheckDistance)("rotationSpeed", rotationSpeed);
        f("GravityThreshold", GravityThreshold)("DashSpeed", DashSpeed)("DashCooldown", DashCooldown);
        f("CanDash", CanDash)("CanRun", CanRun)("AllowAirDash", AllowAirDash);
    }
};

// Read by the animator.
struct AnimalAnimatorData {
    Color hitColor{0, 0, 0, 0};    // tint of every rider sprite in the lit half of a hit flash
    float flashDelay = 0.1f;       // seconds each half of a flash lasts
    int maxRateOverDistance = 80;  // dust rate over distance at a moving blend of 1
    int numberOfFlashes = 2;       // flash cycles per hit
    bool useJumpEffect = true;     // jump and landing cloud
    bool useMoveEffect = true;     // running dust

    void Describe(Fields& f) {
        f("hitColor", hitColor)("flashDelay", flashDelay)("maxRateOverDistance", maxRateOverDistance);
        f("numberOfFlashes", numberOfFlashes)("useJumpEffect", useJumpEffect)("useMoveEffect", useMoveEffect);
    }
};

// Read by the rider audio. An empty detail plays nothing.
struct AnimalAudioData {
    std::vector<AudioDetail> idleSounds;  // picked at random while the rider stands
    std::vector<AudioDetail> hitSounds;   // picked at random when the rider is hurt
    AudioDetail walkSound;                // looped while walking
    AudioDetail runSound;                 // looped while running
    AudioDetail jumpSound;
    AudioDetail dashSound;
    AudioDetail landSound;
    float idleSoundsDelay = 0;  // base delay of the idle-sound loop, seconds

    void Describe(Fields& f) {
        f("idleSounds", idleSounds)("hitSounds", hitSounds)("walkSound", walkSound)("runSound", runSound);
        f("jumpSound", jumpSound)("dashSound", dashSound)("landSound", landSound);
        f("idleSoundsDelay", idleSoundsDelay);
    }
};

// Read by the aligner.
struct AnimalAlignmentData {
    float alignmentCheckDistance = 10;  // length of the downward ray that finds the ground normal
    float rotationSpeed = 5;  // blend rate per second towards the normal (times the step, clamped 0..1)

    void Describe(Fields& f) {
        f("alignmentCheckDistance", alignmentCheckDistance)("rotationSpeed", rotationSpeed);
    }
};

// Read by the health module; the controller divides by `health`.
struct AnimalHealthData {
    int health = 0;          // full health: start value, healing cap, divisor; content must make it positive
    int cooldownTime = 0;    // whole seconds after a hit during which no further damage applies
    LayerMask DamageLayers;  // layers whose Damageable objects hurt on contact
    float impactDamageThreshold = 0;  // relative speed above which a collision hurts; also its multiplier
    bool impactDamage = false;

    void Describe(Fields& f) {
        f("health", health)("cooldownTime", cooldownTime)("DamageLayers", DamageLayers);
        f("impactDamageThreshold", impactDamageThreshold)("impactDamage", impactDamage);
    }
};

// Read by the stamina module and the controller. Stamina runs from 0 (empty) to 1 (full).
struct AnimalStaminaData {
    float DepletionRate = 0.2f;      // lost per second of running while runUsesStamina is set
    float FillRate = 0.3f;           // gained per second otherwise
    float DashDepletionRate = 0.5f;  // spent by one dash
    bool runUsesStamina = false;     // running costs stamina and depends on it

    void Describe(Fields& f) {
        f("DepletionRate", DepletionRate)("FillRate", FillRate)("DashDepletionRate", DashDepletionRate);
        f("runUsesStamina", runUsesStamina);
    }
};

// Passed to both attack modules.
struct AnimalAttackData {
    Weapon* rangeWeapon = nullptr;  // the bow
    Weapon* meleeWeapon = nullptr;  // the sword

    void Describe(Fields& f);  // in the source file, where Weapon is complete
};

class AnimalData : public DataAsset {
    SUNDOWN_ASSET(AnimalData)

    AnimalMotorData motorData;
    AnimalAnimatorData animatorData;
    AnimalAudioData audioData;
    AnimalAlignmentData alignmentData;
    AnimalHealthData healthData;
    AnimalStaminaData staminaData;
    AnimalAttackData attackData;

    void Describe(Fields& f) override {
        f("motorData", motorData)("animatorData", animatorData)("audioData", audioData);
        f("alignmentData", alignmentData)("healthData", healthData)("staminaData", staminaData);
        f("attackData", attackData);
    }
};
