#pragma once
// The hub of the rider: holds the tuning asset and the rider's modules, initialises them before the
// first frame, runs their per-frame work when the input layer calls InputLoop and their per-step work
// on every physics step, takes the input layer's commands, and announces the rider to the level
// through static events. Only the data asset and the motor are required; every other module may be
// absent, which is reported once at Init and skips each later use of it.
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Log.h"
#include "platform/Math.h"

#include <string_view>
#include <vector>

class AnimalData;
class AnimalMotor;
class AnimalAnimator;
class AnimalAudio;
class AnimalAligner;
class AnimalHealth;
class AnimalStamina;
class AnimalRangeAttack;
class AnimalMeleeAttack;
class Weapon;
struct ElementInfo;
enum class AmmoType;

class AnimalController : public Component {
    SUNDOWN_COMPONENT(AnimalController)

public:
    const AnimalData* animalData = nullptr;
    AnimalMotor* animalMotor = nullptr;  // required
    // Optional modules. Each is wired up together with the module itself; until then it stays null
    // and counts as absent.
    AnimalAnimator* animalAnimator = nullptr;
    AnimalAudio* animalAudio = nullptr;
    AnimalAligner* animalAligner = nullptr;
    AnimalHealth* animalHealth = nullptr;
    ::AnimalStamina* animalStamina = nullptr;
    AnimalRangeAttack* rangeAttack = nullptr;
    AnimalMeleeAttack* meleeAttack = nullptr;
    // Written by the input layer after it has called InputLoop, so the modules always work with
    // the previous frame's input.
    Vec2 InputMove;                  // only x drives the rider: -1 back .. 1 forward
    bool InputMoveModifier = false;  // run
    Vec2 shootDirection;             // aim of the bow drag
    float shootForce = 0;            // length of the bow drag

private:
    bool isInitialized = false;  // a motor was found at Init; cleared at death
    bool canDash = false;        // from stamina, every frame
    bool canRun = false;         // from stamina, every frame

public:
    // Shared by every controller of the level.
    static inline Event<AnimalController*, bool> OnInit;
    static inline Event<float> OnHealthChange;
    static inline Event<Weapon*> OnWeaponUsed;

    float AnimalStamina() const;  // current stamina 0..1; 0 without a stamina module
    float Speed() const;          // the motor's NormalizedVelocity; 0 without a motor

    void Init();
    void InputLoop();
    void Jump();
    void Dash();
    void MeleeAttack();
    void StartShooting();
    void StopShooting();
    // Gives the ranged weapon ammunition (nothing without one, or of another type).
    void AddAmmo(AmmoType ammoType, int amount);
    // True when myTransform lies left of targetTransform in world x, whichever way the rider faces.
    static bool IsSceneObjectAtFront(const Transform& myTransform, const Transform& targetTransform);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Describe(Fields& f) override;

private:
    void InitMotor();
    void InitAnimator();
    void InitAligner();
    void InitAudio();
    void InitHealth();
    void InitStamina();
    void InitRangeAttack();
    void InitMeleeAttack();
    AnimalMotor* Motor() const;  // the motor, or null once it has been removed
    void MotorUpdates();
    void AnimatorUpdates();
    void AudioUpdates();
    void StaminaUpdates();
    void RangeAttackLoop();
    void MeleeAttackLoop();
    void MotorPhysicsLoop();
    void AnimatorPhysicsLoop();
    void AlignerPhysicsLoop();
    void AnimalMotor_OnJump();
    void AnimalMotor_OnGround();
    void AnimalHealth_OnDamage(int currentHealth, int damage, bool isDead, SceneObject* hitby);
    void RangeAttack_OnWeaponUsed(Weapon* weapon);
    void MeleeAttack_OnWeaponUsed(Weapon* weapon, bool complete);
    void ElementSource_OnElementRelease(const std::vector<ElementInfo>& obj);
    void ConsumeElement(const ElementInfo& element);
    void Die(std::string_view reason);
    float NormalizedHealth(float health) const;
    void Log(std::string_view message, LogLevel level) const;

    Subscription motorJump_;
    Subscription motorGround_;
    Subscription healthDamage_;
    Subscription rangeUsed_;
    Subscription meleeUsed_;
    Subscription elementRelease_;  // from creation to destruction
    bool motorBound_ = false;      // subscribed to the motor's events at Init
};
