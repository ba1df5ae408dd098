#pragma once
// The level's follow camera. It moves its own object (which carries the virtual camera rig, so the
// rig takes its position from it) towards a point ahead of and above the rider with a smooth-damp,
// widens the rig's lens with the rider's horizontal speed, and while the rider is fast turns on a
// light noise shake and the speed lines streaming away from the direction of travel. It holds still
// once it would travel back more than BackThreshold from its anchor. `uiCamera` is kept at the main
// camera's orthographic size. Idle until a rider controller announces itself.
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Sequence.h"

#include <memory>

class AnimalController;
class Camera;
class CameraNoise;
class ParticleSystem;
class Rigidbody2D;
class VirtualCamera;

class AnimalCamera : public Component {
    SUNDOWN_COMPONENT(AnimalCamera)
public:
    float ZoomSpeed = 0;
    float BackThreshold = 20;
    float minZoomSize = 6;
    float maxZoomSize = 10;
    float maxMagnitude = 12;
    float minYOffset = 2;
    float maxYOffset = 3.5f;
    float minXOffset = 9;
    float maxXOffset = 14;
    float smoothTime = 0.1f;
    ParticleSystem* speedLinesLeft = nullptr;
    ParticleSystem* speedLinesRight = nullptr;
    VirtualCamera* virtualCamera = nullptr;
    Camera* uiCamera = nullptr;

    void DisableSpeedingEffects();
    // One zoom step of the lens towards the size the rider's horizontal speed asks for.
    void UpdateSize();
    // Shakes the view for `duration` seconds of game time at `magnitude` gain, unless a shake runs.
    void ShakeCam(float duration, float magnitude);

    bool canFollowNow() const { return canFollow; }
    Vec3 currentDestination() const { return destination; }
    Vec3 anchor() const { return previousPos; }
    bool shaking() const { return cameraShake.IsRunning(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void Describe(Fields& f) override;

private:
    void PlayerSpawned(AnimalController* controller, bool isInit);
    void EffectsPass();
    void PositionStep();
    Sequence Shake(float duration, float magnitude);
    bool TargetAlive() const { return target && !targetLifetime_.expired(); }
    float LensSize() const;
    void SetLensSize(float size);

    Camera* cam = nullptr;
    Rigidbody2D* rb = nullptr;
    Transform* target = nullptr;
    SequenceHandle cameraShake;
    AnimalController* playerController = nullptr;
    CameraNoise* cameraShakeNoise = nullptr;
    Vec3 velocity{};
    Vec3 offset{};
    Vec3 destination{};
    Vec3 previousPos{};
    float XOffset = 0;
    float YOffset = 0;
    float YOffsetMultiplier = 0;
    float speedMultiplier = 0;
    bool canFollow = false;

    std::weak_ptr<const void> targetLifetime_, camLifetime_;
    Subscription spawned_;
    bool reported_ = false;
};
