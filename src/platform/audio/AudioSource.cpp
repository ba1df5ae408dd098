/*
 * Connects a scene object to the audio module: it looks up clips by name in the library and asks
 * the module for voices. The source remembers just the voice of its own clip in voice_; one-shots
 * are tracked by the module through their owner. Sync reads the public settings and
 * EffectiveVolume back from the source while a voice plays.
 */
#include "platform/audio/AudioSource.h"

#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/ClipLibrary.h"

#include <algorithm>

SUNDOWN_REGISTER_COMPONENT(AudioSource);

// Voices point back at their source, so they must be released before it goes away.
AudioSource::~AudioSource() {
    if (AudioModule* m = Module()) m->StopAll(*this);
}

AudioModule* AudioSource::Module() const {
    // The engine of the source's own scene (tests run engines side by side).
    return &gameObject().scene().engine().Module<AudioModule>();
}

void AudioSource::Describe(Fields& f) {
    f("clip", clip_)("volume", volume)("pitch", pitch)("loop", loop)("mute", mute);
    f("playOnAwake", playOnAwake)("mixer", mixer)("group", group);
    f.Property("isPlaying", isPlaying()).Property("playing", PlayingClips());
    f.Operation("Play", [this] { Play(); }).Operation("Stop", [this] { Stop(); });
    // For buttons: {"call": "PlayOneShot", "arg": "ui_click"}.
    f.visitor().Operation("PlayOneShot", [this](const OperationArg& arg) {
        if (const auto* clipName = std::get_if<std::string>(&arg)) PlayOneShot(*clipName);
    });
}

void AudioSource::Awake() { ClipLibrary::Instance().Prepare(clip_); }

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    if (AudioModule* m = Module()) m->StopAll(*this);
    voice_ = {};
}

void AudioSource::SetClip(std::string_view name) {
    // Setting the same name again leaves the playing sound undisturbed.
    if (name == clip_) return;
    if (AudioModule* m = Module(); m && voice_) m->Stop(voice_);
    voice_ = {};
    clip_.assign(name);  // in the string's own room: swapping clips while playing stays off the heap
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) return;
    AudioModule* m = Module();
    // Playing again restarts the source's own clip and leaves its one-shots running.
    if (voice_) m->Stop(voice_);
    // An empty or unknown clip comes back as null, Start then returns an empty id, and isPlaying
    // reads false.
    voice_ = m->Start(*this, ClipLibrary::Instance().Get(clip_), false, 1);
}

void AudioSource::Stop() {
    if (AudioModule* m = Module()) m->StopAll(*this);
    voice_ = {};
}

void AudioSource::PlayOneShot(std::string_view clipName, float volumeScale) {
    if (clipName.empty() || !isActiveAndEnabled()) return;
    if (AudioModule* m = Module()) m->Start(*this, ClipLibrary::Instance().Get(clipName), true, volumeScale);
}

bool AudioSource::isPlaying() const {
    const AudioModule* m = Module();
    return m && voice_ && m->IsPlaying(voice_);
}

bool AudioSource::isPlayingAnything() const {
    const AudioModule* m = Module();
    return m && m->IsPlayingAny(*this);
}

std::vector<std::string> AudioSource::PlayingClips() const { return Module()->ClipsOf(*this); }

float AudioSource::EffectiveVolume() const {
    if (mute) return 0;
    // The clamp comes before the mixer, so a boosted group can still raise a quiet source: 0.5
    // through a group at +6 dB gives about 1. Sync clamps the final product again.
    const float v = std::clamp(volume, 0.0f, 1.0f);
    return mixer ? v * mixer->GroupGain(group) : v;
}
