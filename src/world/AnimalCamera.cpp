/*
 * Follows the rider once AnimalController::OnInit has announced one; until then Update only copies
 * the main camera's size to the UI camera. Each following frame settles the noise and speed lines,
 * turns the present lens size into an offset, adds that to the rider's drawn position and, unless
 * the camera is held, lets PositionStep move lens and object together. Speed reaches the framing
 * indirectly: it changes the lens, and the next frame's offset follows from that lens. Shake and
 * EffectsPass write the same noise gains, so EffectsPass keeps off them while a shake runs.
 */
#include "world/AnimalCamera.h"

#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/TypeRegistry.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraNoise.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/VirtualCamera.h"
#include "rider/AnimalController.h"

SUNDOWN_REGISTER_COMPONENT(AnimalCamera);

void AnimalCamera::Describe(Fields& f) {
    f("ZoomSpeed", ZoomSpeed)("BackThreshold", BackThreshold);
    f("minZoomSize", minZoomSize)("maxZoomSize", maxZoomSize)("maxMagnitude", maxMagnitude);
    f("minYOffset", minYOffset)("maxYOffset", maxYOffset)("minXOffset", minXOffset)("maxXOffset", maxXOffset);
    f("smoothTime", smoothTime);
    f("speedLinesLeft", speedLinesLeft)("speedLinesRight", speedLinesRight);
    f("virtualCamera", virtualCamera)("uiCamera", uiCamera);
    f("cam", cam, FieldUse::State)("rb", rb, FieldUse::State)("target", target, FieldUse::State);
    f("playerController", playerController, FieldUse::State)("cameraShakeNoise", cameraShakeNoise,
                                                             FieldUse::State);
    f("velocity", velocity, FieldUse::State)("offset", offset, FieldUse::State);
    f("destination", destination, FieldUse::State)("previousPos", previousPos, FieldUse::State);
    f("XOffset", XOffset, FieldUse::State)("YOffset", YOffset, FieldUse::State);
    f("YOffsetMultiplier", YOffsetMultiplier, FieldUse::State)("speedMultiplier", speedMultiplier,
                                                               FieldUse::State);
    f("canFollow", canFollow, FieldUse::State);
    f.Property("isShaking", shaking());
    f.Operation("DisableSpeedingEffects", [this] { DisableSpeedingEffects(); });
    f.Operation("UpdateSize", [this] { UpdateSize(); });
}

void AnimalCamera::Awake() {
    canFollow = false;
    if (virtualCamera) cameraShakeNoise = virtualCamera->noise();
    spawned_ = AnimalController::OnInit.Subscribe(this, &AnimalCamera::PlayerSpawned);
}

void AnimalCamera::Start() {
    cam = Camera::main();
    if (cam) camLifetime_ = cam->gameObject().Lifetime();
    // Each missing piece is said once; the camera then works with what it has.
    if (!virtualCamera) Log::Error("Please assign Virtual Camera", &gameObject());
    else if (!cameraShakeNoise) Log::Error("Please add Camera Noise component", &gameObject());
    if (!speedLinesLeft || !speedLinesRight) Log::Error("Please assign Speed Lines", &gameObject());
    if (!uiCamera) Log::Error("Please assign UI Camera", &gameObject());
    if (!cam) Log::Error("AnimalCamera: no main camera in the scene.", &gameObject());
    if (cameraShakeNoise) cameraShakeNoise->amplitudeGain = 0;
    SetLensSize(maxZoomSize);
    // With the default sizes this is 2 / 6 = 0.33, so a lens of 6 gives a height of 2 and a lens
    // of 10 gives 3.33. minZoomSize must not be zero.
    YOffsetMultiplier = minYOffset / minZoomSize;
    // Speed maxMagnitude asks for the widest lens: 10 / 12 = 0.83, so a speed of 9 asks for 7.5.
    // maxMagnitude must not be zero.
    speedMultiplier = maxZoomSize / maxMagnitude;
}

void AnimalCamera::PlayerSpawned(AnimalController* controller, bool isInit) {
    if (!isInit || !controller) return;
    playerController = controller;
    rb = controller->gameObject().GetComponent<Rigidbody2D>();
    target = &controller->transform();
    targetLifetime_ = controller->gameObject().Lifetime();
    canFollow = true;
    // Only z lasts, since Update overwrites x and y; it keeps the camera at its present depth from
    // the rider.
    offset = transform().position() - target->shownPosition();
}

// Without a virtual camera the widest size stands in, so the offsets still have a size to work
// from.
float AnimalCamera::LensSize() const {
    return virtualCamera ? virtualCamera->lens.orthographicSize : maxZoomSize;
}

void AnimalCamera::SetLensSize(float size) {
    if (virtualCamera) virtualCamera->lens.orthographicSize = size;
}

void AnimalCamera::DisableSpeedingEffects() {
    if (cameraShakeNoise) {
        cameraShakeNoise->amplitudeGain = 0;
        cameraShakeNoise->frequencyGain = 1;
    }
    if (speedLinesRight) speedLinesRight->Stop();
    if (speedLinesLeft) speedLinesLeft->Stop();
}

void AnimalCamera::UpdateSize() {
    const float vx = rb ? rb->velocity().x : 0;
    const float desired = Mathf::Clamp(Mathf::Abs(vx) * speedMultiplier, minZoomSize, maxZoomSize);
    const float size = LensSize();
    // Closes a fraction of the gap: at ZoomSpeed 2 and a 0.02 s frame, a gap of 3 shrinks by 0.12.
    // The cap at 1 keeps a long frame from overshooting, and a ZoomSpeed of 0 leaves the lens as
    // it is.
    SetLensSize(size + (desired - size) * Mathf::Clamp01(Time::deltaTime() * ZoomSpeed));
}

void AnimalCamera::ShakeCam(float duration, float magnitude) {
    // A request made during a shake is dropped, neither queued nor used to lengthen it.
    if (cameraShake.IsRunning()) return;
    cameraShake = StartSequence(Shake(duration, magnitude));
}

Sequence AnimalCamera::Shake(float duration, float magnitude) {
    if (cameraShakeNoise) {
        cameraShakeNoise->amplitudeGain = magnitude;
        cameraShakeNoise->frequencyGain = magnitude;
    }
    co_await WaitSeconds(duration);
    if (cameraShakeNoise) {
        cameraShakeNoise->amplitudeGain = 0;
        cameraShakeNoise->frequencyGain = 0;
    }
    cameraShake = {};
}

void AnimalCamera::EffectsPass() {
    // The running shake owns the gains; going on would overwrite its magnitude with 0 or 1.
    if (cameraShake.IsRunning()) {
        if (speedLinesRight) speedLinesRight->Stop();
        if (speedLinesLeft) speedLinesLeft->Stop();
        return;
    }
    if (!playerController || playerController->Speed() < 0.5f) {
        DisableSpeedingEffects();
        return;
    }
    if (cameraShakeNoise) {
        cameraShakeNoise->amplitudeGain = 1;
        cameraShakeNoise->frequencyGain = 1;
    }
    // Update has yet to work out this frame's destination, so this is the previous frame's.
    const bool ahead = destination.x > transform().position().x;
    ParticleSystem* play = ahead ? speedLinesLeft : speedLinesRight;
    ParticleSystem* stop = ahead ? speedLinesRight : speedLinesLeft;
    if (play && !play->isPlaying()) play->Play();
    if (stop && stop->isPlaying()) stop->Stop();
}

void AnimalCamera::PositionStep() {
    UpdateSize();
    // SmoothDamp keeps its speed in `velocity` from one frame to the next, so nothing else should
    // write it.
    transform().SetPosition(Mathf::SmoothDamp(transform().position(), destination, velocity, smoothTime,
                                              INFINITY, Time::deltaTime()));
}

void AnimalCamera::Update() {
    if (uiCamera && cam && !camLifetime_.expired()) uiCamera->orthographicSize = cam->orthographicSize;
    if (!canFollow || !TargetAlive()) return;
    EffectsPass();
    const float s = LensSize();
    XOffset = Mathf::Clamp(s, minXOffset, maxXOffset);
    YOffset = Mathf::Clamp(s * YOffsetMultiplier, minYOffset, maxYOffset);
    offset.x = XOffset;
    offset.y = YOffset;
    // The rider as drawn (blended between physics steps): following its stepped pose would make it
    // jitter against the world at frame rates that are not the physics rate.
    destination = target->shownPosition() + offset;

    const Vec3 here = transform().position();
    // Within BackThreshold of the anchor the camera moves freely either way. Beyond it, only a
    // destination to the right moves it, and the anchor then comes along, never leftwards. With a
    // threshold of 20 and the anchor at x = 0, a camera passing 20 takes its new position as
    // anchor; it can later drift back about 20 before it holds, lens included.
    if (Vec2::Distance(previousPos.xy(), here.xy()) < BackThreshold) {
        PositionStep();
    } else if (destination.x - here.x > 0) {
        PositionStep();
        const Vec3 now = transform().position();
        if (now.x > previousPos.x) previousPos = now;
    }
}
