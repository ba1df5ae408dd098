#pragma once
// The rider's look: feeds the animation state machine its parameters and triggers, turns the
// graphics to face the way the rider is steered, plays the dust, jump-cloud and dash effects,
// flashes the sprite groups on a hit, and stops animating at death so the ragdolls start from the
// pose it leaves. Until Init finds a state machine every effect stays silent.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/animation/Animator.h"
#include "platform/render/ParticleSystem.h"

#include <string_view>
#include <vector>

class SpriteColorHandler;
struct AnimalAnimatorData;

class AnimalAnimator : public Component {
    SUNDOWN_COMPONENT(AnimalAnimator)

public:
    Animator* animator = nullptr;   // required
    Transform* graphics = nullptr;  // flipped to face left or right
    ParticleSystem* dustEffect = nullptr;
    ParticleSystem* jumpCloud = nullptr;
    ParticleSystem* dashParticles = nullptr;

private:
    ParticleSystem::Emission* dustEmission = nullptr;

public:
    std::vector<SpriteColorHandler*> colorHandlers;  // flashed on a hit

private:
    std::vector<Color> defaultColors;  // each handler's colour at Init, same order
    bool initialized = false;
    float localXScale = 0;  // base scale of the graphics for flipping
    const AnimalAnimatorData* data = nullptr;

public:
    bool CanFlip = true;

private:
    float movingBlend = 0;
    float speedVertical = 0;
    bool isGrounded = false;
    // Set every frame: their indices are kept rather than looked up by name each time.
    AnimatorParameterId movingBlendId{"MovingBlend"};
    AnimatorParameterId speedVerticalId{"SpeedVertical"};
    AnimatorParameterId isGroundedId{"IsGrounded"};

public:
    void Init(const AnimalAnimatorData& animalAnimatorData);

    float MovingBlend() const { return movingBlend; }
    void SetMovingBlend(float value);
    float VerticalSpeed() const { return speedVertical; }
    void SetVerticalSpeed(float value);
    bool IsGrounded() const { return isGrounded; }
    void SetIsGrounded(bool value);

    void Flip(Vec2 input);
    void PlayJumpCloud();
    void PlayDashParticles();
    void PlayDustEffect(float rate);
    void PlayInjuredAnimation(bool front);
    void PlayDeath();

    void SetInt(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    void SetTrigger(std::string_view name);
    void TriggerAnimation(std::string_view triggerName);

    void ChangeAnimatorState(bool enable);
    void ResetAnimations();

    bool Initialized() const { return initialized; }
    void Describe(Fields& f) override;

private:
    void UpdateSprites(SpriteColorHandler* item, Color color);
    Sequence HitRoutine();
};
