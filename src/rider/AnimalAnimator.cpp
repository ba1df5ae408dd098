/*
 * Passes the rider's motion on to the animator's parameters, the dust emission and the sign of the
 * graphics' scale, and runs hit flashes as a timed sequence. Init has to succeed first for the
 * effects, the named setters and the flashes, which all test initialized. The blend, vertical
 * speed and grounded setters need only an animator, and they keep their value for the getters even
 * without one. Death resets the parameters before it disables the animator.
 */
#include "rider/AnimalAnimator.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/animation/Animator.h"
#include "rider/AnimalData.h"
#include "world/SpriteColorHandler.h"

SUNDOWN_REGISTER_COMPONENT(AnimalAnimator);

void AnimalAnimator::Init(const AnimalAnimatorData& animalAnimatorData) {
    if (!animator) {
        Log::Error("Please assign animator", &gameObject());
        return;
    }
    data = &animalAnimatorData;
    defaultColors.clear();
    // The colours shown at this moment are the ones a flash later restores. An empty handler still
    // gets an entry, so both lists keep the same indices.
    for (SpriteColorHandler* handler : colorHandlers)
        defaultColors.push_back(handler ? handler->spriteColor : Color{});
    if (dustEffect) dustEmission = &dustEffect->emission;
    // Without graphics there is nothing to flip; a base scale of 0 keeps Flip harmless.
    localXScale = graphics ? graphics->localScale().x : 0;
    initialized = true;
}

// Also drives the dust, so a blend of 0, as the controller sets in the air, brings the dust rate
// to 0 as well.
void AnimalAnimator::SetMovingBlend(float value) {
    movingBlend = value;
    if (animator) animator->SetFloat(movingBlendId, value);
    PlayDustEffect(value);
}

void AnimalAnimator::SetVerticalSpeed(float value) {
    speedVertical = value;
    if (animator) animator->SetFloat(speedVerticalId, value);
}

void AnimalAnimator::SetIsGrounded(bool value) {
    isGrounded = value;
    if (animator) animator->SetBool(isGroundedId, value);
}

void AnimalAnimator::PlayDustEffect(float rate) {
    // ResetAnimations can get here before Init, when data is still null. With useMoveEffect off
    // the emission keeps the rate it has.
    if (!data || !data->useMoveEffect || !dustEffect || !initialized || !dustEmission) return;
    // The blend scales the tuned maximum: a rate of 0.5 with a maximum of 10 gives 5.
    dustEmission->rateOverDistanceMultiplier = static_cast<float>(data->maxRateOverDistance) * rate;
}

void AnimalAnimator::PlayJumpCloud() {
    if (!initialized || !data->useJumpEffect || !jumpCloud) return;
    jumpCloud->Stop();  // a landing right after take-off puffs again rather than being swallowed
    jumpCloud->Play();
}

void AnimalAnimator::PlayDashParticles() {
    if (!initialized || !dashParticles) return;
    dashParticles->Stop();
    dashParticles->Play();
}

// No horizontal input keeps the last facing. The base x scale is used on all three axes and only x
// changes sign: a base of 0.5 gives (0.5, 0.5, 0.5) to the right and (-0.5, 0.5, 0.5) to the left.
void AnimalAnimator::Flip(Vec2 input) {
    if (input.x == 0 || !CanFlip || !graphics) return;
    const Vec3 scale{input.x > 0 ? localXScale : -localXScale, localXScale, localXScale};
    // Steered the same way as before: the whole rig under the graphics need not hear of it.
    if (!Mathf::SameBits(graphics->localScale(), scale)) graphics->SetLocalScale(scale);
}

void AnimalAnimator::PlayInjuredAnimation(bool front) {
    if (!initialized) return;
    StartSequence(HitRoutine());
    SetTrigger(front ? "InjuredFront" : "InjuredBack");
}

void AnimalAnimator::PlayDeath() {
    // The flash needs the tuning Init keeps; without it there is nothing to flash with.
    if (initialized) StartSequence(HitRoutine());
    ChangeAnimatorState(false);
}

void AnimalAnimator::SetInt(std::string_view name, int value) {
    if (initialized) animator->SetInt(name, value);
}
void AnimalAnimator::SetBool(std::string_view name, bool value) {
    if (initialized) animator->SetBool(name, value);
}
void AnimalAnimator::SetFloat(std::string_view name, float value) {
    if (initialized) animator->SetFloat(name, value);
}
void AnimalAnimator::SetTrigger(std::string_view name) {
    if (initialized) animator->SetTrigger(name);
}
void AnimalAnimator::TriggerAnimation(std::string_view triggerName) { SetTrigger(triggerName); }

void AnimalAnimator::ResetAnimations() {
    SetMovingBlend(0);
    SetIsGrounded(true);
    SetVerticalSpeed(0);
}

// The reset comes before the switch, so the parameters already describe a grounded, motionless
// rider when the animator is turned off.
void AnimalAnimator::ChangeAnimatorState(bool enable) {
    if (!initialized) return;
    ResetAnimations();
    animator->SetEnabled(enable);
}

void AnimalAnimator::UpdateSprites(SpriteColorHandler* item, Color color) {
    if (!item) return;
    item->spriteColor = color;
    item->UpdateColor();
}

// Reads data without a check, so callers test initialized first. Each round waits twice: 3 flashes
// with a delay of 0.1 last about 0.6 seconds. A round ends on the default colours, so a sequence
// that runs to its end leaves no hit colour on the handlers it restores.
Sequence AnimalAnimator::HitRoutine() {
    const AnimalAnimatorData& d = *data;
    for (int round = 0; round < d.numberOfFlashes; ++round) {
        for (SpriteColorHandler* item : colorHandlers) UpdateSprites(item, d.hitColor);
        co_await WaitSeconds(d.flashDelay);
        // Both sizes bound the index, because colorHandlers is public and may change length after
        // Init.
        for (std::size_t i = 0; i < colorHandlers.size() && i < defaultColors.size(); ++i)
            UpdateSprites(colorHandlers[i], defaultColors[i]);
        co_await WaitSeconds(d.flashDelay);
    }
}

void AnimalAnimator::Describe(Fields& f) {
    f("animator", animator)("graphics", graphics)("dustEffect", dustEffect)("jumpCloud", jumpCloud);
    f("dashParticles", dashParticles)("colorHandlers", colorHandlers);
    f("defaultColors", defaultColors, FieldUse::State)("initialized", initialized, FieldUse::State);
    f("localXScale", localXScale, FieldUse::State)("CanFlip", CanFlip, FieldUse::State);
    f("movingBlend", movingBlend, FieldUse::State)("speedVertical", speedVertical, FieldUse::State);
    f("isGrounded", isGrounded, FieldUse::State);
    // dustEmission stays null until Init finds a dust effect, and the rate then reads as 0.
    f.Property("dustRate", dustEmission ? dustEmission->rateOverDistanceMultiplier : 0.0f);
}
