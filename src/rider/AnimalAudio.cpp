/*
 * Chooses between a movement loop and a sequence of random idle calls, and plays one-shots on top
 * through the effect source. The controller calls PlayMovementSound again and again, so the loop
 * and the sequence are started only when they are not already set going. idleRunnerSet and
 * canPlayIdleSounds carry that state between calls. Init has to find all three sources first;
 * until then the play methods return early.
 */
#include "rider/AnimalAudio.h"

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "rider/AnimalData.h"

SUNDOWN_REGISTER_COMPONENT(AnimalAudio);

void AnimalAudio::Init(const AnimalAudioData& data) {
    if (!loopSource || !idleSoundSource || !effectSource) {
        Log::Error("Please assign audio sources", &gameObject());
        return;
    }
    audioData = &data;
    // Made now, with the scene, rather than in the middle of play when first heard.
    ClipLibrary& clips = ClipLibrary::Instance();
    for (const AudioDetail* d :
         {&data.walkSound, &data.runSound, &data.jumpSound, &data.dashSound, &data.landSound})
        clips.Prepare(d->clip);
    for (const auto* list : {&data.idleSounds, &data.hitSounds})
        for (const AudioDetail& d : *list) clips.Prepare(d.clip);
    // Both clips are required: with either one missing, neither walking nor running has a loop.
    canPlayMoveSounds = data.walkSound.HasClip() && data.runSound.HasClip();
    isInitialized = true;
}

void AnimalAudio::PlaySound(const AudioDetail& sound) {
    if (!isInitialized || !sound.HasClip()) return;
    effectSource->PlayOneShot(sound.clip, sound.volume);
}

void AnimalAudio::PlayMovementSound(bool isMoving, bool isRunning) {
    if (!isInitialized) return;
    if (isMoving) {
        if (canPlayMoveSounds) PlayLoopSound(isRunning ? audioData->runSound : audioData->walkSound);
        // Needed for the case without movement clips, where PlayLoopSound, which also stops the
        // idle calls, is not reached.
        StopIdleSounds();
        return;
    }
    // "No idle sequence runs" means none was started since movement last stopped one: a sequence
    // that ended by itself (no idle sounds) is not started again every frame.
    if (!idleRunnerSet) {
        // Set before the sequence starts, because its loop tests this flag and would otherwise end
        // at once.
        canPlayIdleSounds = true;
        idleRunnerSet = true;
        idleRunner = StartSequence(PlayIdleSounds());
    }
    if (loopSource->isPlaying()) loopSource->Stop();
}

void AnimalAudio::PlayLoopSound(const AudioDetail& detail) {
    if (!isInitialized) return;
    StopIdleSounds();
    loopSource->SetClip(detail.clip);  // a new clip stops the source: the loop restarts below with it
    if (loopSource->isPlaying()) return;
    // Reached only when the loop is not already playing, so volume and pitch are applied at a
    // start or a change of clip, not on every call.
    loopSource->Play();
    loopSource->volume = detail.volume;
    loopSource->loop = true;
    loopSource->pitch = detail.pitch;
}

// Stops the sequence as well as clearing the flag, since the flag is tested only at the top of a
// round and a wait could still end in a call. Clearing idleRunnerSet lets the next standstill
// start a new sequence.
void AnimalAudio::StopIdleSounds() {
    if (!canPlayIdleSounds) return;
    StopSequence(idleRunner);
    idleRunnerSet = false;
    canPlayIdleSounds = false;
}

// The list must not be empty, as there would be no valid index; both callers check this first. The
// result refers into the list itself.
const AudioDetail& AnimalAudio::GetRandomClip(const std::vector<AudioDetail>& clips) const {
    return clips[static_cast<std::size_t>(Random::Range(0, static_cast<int>(clips.size()) - 1))];
}

Sequence AnimalAudio::PlayIdleSounds() {
    if (audioData->idleSounds.empty()) co_return;
    idleSoundSource->Stop();
    const float d = audioData->idleSoundsDelay;
    while (canPlayIdleSounds) {
        // With a delay of 4, the first call comes within 4 seconds. Later ones follow after 4 to 5
        // seconds plus a new 0 to 4, so 4 to 9 seconds apart.
        co_await WaitSeconds(Random::Range(0.0f, d));
        PlaySound(GetRandomClip(audioData->idleSounds));
        co_await WaitSeconds(Random::Range(d, d + 1));
    }
}

void AnimalAudio::PlayHurtSound() {
    if (!isInitialized || audioData->hitSounds.empty()) return;
    PlaySound(GetRandomClip(audioData->hitSounds));
}

void AnimalAudio::PlayDashSound() {
    if (!isInitialized) return;
    PlaySound(audioData->dashSound);
}

void AnimalAudio::PlayJumpSound(bool jump) {
    if (!isInitialized) return;
    idleSoundSource->Stop();
    // A jump cuts the hoofbeats at once. A landing leaves the loop source to the next
    // PlayMovementSound.
    if (jump) {
        loopSource->Stop();
        idleSoundSource->Stop();
        PlaySound(audioData->jumpSound);
    } else {
        PlaySound(audioData->landSound);
    }
}

// Leaves the effect source alone, so a one-shot already sounding can finish. isInitialized stays
// set too, so PlaySound still works afterwards.
void AnimalAudio::DisableSounds() {
    if (!loopSource || !idleSoundSource) return;
    idleSoundSource->Stop();
    idleSoundSource->volume = 0;
    StopSequence(idleRunner);
    loopSource->Stop();
    loopSource->volume = 0;
    idleRunnerSet = false;
}

void AnimalAudio::Describe(Fields& f) {
    f("loopSource", loopSource)("idleSoundSource", idleSoundSource)("effectSource", effectSource);
    f("canPlayIdleSounds", canPlayIdleSounds, FieldUse::State)("canPlayMoveSounds", canPlayMoveSounds,
                                                               FieldUse::State);
    f("isInitialized", isInitialized, FieldUse::State);
    // Can be false while idleRunnerSet is true, when the sequence ended by itself for lack of idle
    // sounds.
    f.Property("idleRunner", idleRunner.IsRunning());
}
