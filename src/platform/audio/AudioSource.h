#pragma once
// Plays clips on a scene object: its own clip (looped or once) and any number of overlapping
// one-shots, at its volume and pitch, through a group of a mixer. 2D: where the object is does not
// matter. Without a sound device a source keeps its state all the same (playing, stopped, which
// clip), and a clip that plays once ends after its length, as it would with sound.
//
// Changing the clip of a playing source stops it (play it again to hear the new clip); volume, pitch,
// mute and the mixer's levels apply at once, also to one-shots under way. Disabling the source stops
// everything it plays. The source's own clip is made as the source awakes (with its scene).
#include "platform/Component.h"
#include "platform/audio/AudioModule.h"

#include <string>
#include <string_view>
#include <vector>

class AudioMixer;
class AudioClip;

class AudioSource : public Component {
    SUNDOWN_COMPONENT(AudioSource)

public:
    float volume = 1;  // 0..1
    float pitch = 1;   // playback rate; one-shots play at it too
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    AudioMixer* mixer = nullptr;  // with `group`, where the source is mixed; none: straight out
    std::string group;            // a group of `mixer` ("Music", "Effects")

    ~AudioSource() override;

    const std::string& clip() const { return clip_; }
    void SetClip(std::string_view name);
    void Play();
    void Stop();  // its own clip and every one-shot
    // Plays `clipName` once over whatever plays, at volume × volumeScale. An empty or unknown clip
    // plays nothing.
    void PlayOneShot(std::string_view clipName, float volumeScale = 1);
    bool isPlaying() const;  // its own clip (not one-shots)
    bool isPlayingAnything() const;
    std::vector<std::string> PlayingClips() const;  // its own clip first, then one-shots
    // Volume with mute and the mixer group applied, 0..1.
    float EffectiveVolume() const;

    void Describe(Fields& f) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    AudioModule* Module() const;
    std::string clip_;
    AudioModule::VoiceId voice_;
};
