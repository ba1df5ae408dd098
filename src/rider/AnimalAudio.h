#pragma once
// The rider's voice. Three sources on the rider: a loop source for the walking or running hoofbeats,
// an idle source that is only ever silenced, and an effect source for every one-shot (idle calls,
// hurt, jump, landing, dash, and the weapons' sounds the controller asks for). While the rider stands
// or is in the air a timed sequence plays random idle calls at random intervals.
#include "platform/Component.h"

#include <vector>

class AudioSource;
struct AnimalAudioData;
struct AudioDetail;

class AnimalAudio : public Component {
    SUNDOWN_COMPONENT(AnimalAudio)

public:
    AudioSource* loopSource = nullptr;
    AudioSource* idleSoundSource = nullptr;
    AudioSource* effectSource = nullptr;

    void Init(const AnimalAudioData& data);
    void PlayMovementSound(bool isMoving, bool isRunning);
    void PlayHurtSound();
    void PlayDashSound();
    void PlayJumpSound(bool jump);
    void PlaySound(const AudioDetail& sound);
    void DisableSounds();

    bool IdleSequenceRunning() const { return idleRunner.IsRunning(); }

    void Describe(Fields& f) override;

private:
    void PlayLoopSound(const AudioDetail& audioDetail);
    void StopIdleSounds();
    const AudioDetail& GetRandomClip(const std::vector<AudioDetail>& clips) const;
    Sequence PlayIdleSounds();

    const AnimalAudioData* audioData = nullptr;
    SequenceHandle idleRunner;  // set while the idle sequence runs (kept once it ends by itself)
    bool idleRunnerSet = false;
    bool canPlayIdleSounds = false;
    bool canPlayMoveSounds = false;
    bool isInitialized = false;
};
