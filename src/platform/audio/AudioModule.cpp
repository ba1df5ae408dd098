/*
 * Plays clips through a fixed set of voices and mirrors those voices onto OpenAL sources when
 * there is a device. Start claims a voice, Advance moves its position by the clock and releases it
 * at the end of its clip, and Sync copies the owner's settings to the device. The voice's own
 * position decides when it ends, not the device, so timing is the same with no device open. For a
 * wave file, FrameEnd syncs and mixes the frame before it advances the voices.
 */
#include "platform/audio/AudioModule.h"

#include "platform/Log.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/audio/LoopbackDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

namespace {
ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }
}  // namespace

AudioModule::AudioModule(Engine& engine) : engine_(engine), voices_(kVoices) {}

AudioModule::~AudioModule() { Close(); }

bool AudioModule::Open(AudioOutput output, const std::filesystem::path& waveFile, std::string& error) {
    // Starting from a closed state lets Open be called again; output_ stays None unless a branch
    // below succeeds.
    Close();
    if (output == AudioOutput::WaveFile) {
        if (!OpenLoopback(error)) return false;
        if (!wave_.Open(waveFile, kWaveRate, 2, error)) {
            // The loopback device is already open here, so it has to be given back before
            // reporting the failure.
            Close();
            return false;
        }
        output_ = AudioOutput::WaveFile;
    } else if (output == AudioOutput::Device) {
        std::string warning;
        if (OpenDevice(warning)) {
            output_ = AudioOutput::Device;
        } else {
            Log::Warningf("Audio: {}; the game goes on without sound.", warning);
        }
    }
    ClipLibrary& clips = ClipLibrary::Instance();
    // This flag must be set before the prefetch: a score turned into a clip while it is off
    // becomes a silent clip and starts no render.
    clips.SetRenderMusic(hasDevice());
    if (hasDevice()) clips.PrefetchMusic();
    return true;
}

bool AudioModule::OpenDevice(std::string& warning) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        warning = "no sound device could be opened";
        return false;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        warning = "the sound device gave no playback context";
        return false;
    }
    device_ = device;
    context_ = context;
    alDistanceModel(AL_NONE);
    return true;
}

bool AudioModule::OpenLoopback(std::string& error) {
    if (!LoopbackDevice::Open(kWaveRate, device_, context_, error)) return false;
    loopback_ = true;
    alDistanceModel(AL_NONE);
    return true;
}

void AudioModule::Close() {
    // Teardown order matters: sources let go of their buffers first, then the buffers are deleted,
    // then the context and device go. Owners and positions are left alone, so a voice still in use
    // can be picked up by Sync on a device opened later.
    for (Voice& v : voices_) {
        if (v.alSource) {
            alSourceStop(v.alSource);
            alSourcei(v.alSource, AL_BUFFER, 0);
            alDeleteSources(1, &v.alSource);
            v.alSource = 0;
            v.alPlaying = false;
        }
    }
    if (device_) {
        ReleaseBuffers();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(Ctx(context_));
        alcCloseDevice(Dev(device_));
    }
    device_ = context_ = nullptr;
    loopback_ = false;
    if (wave_.isOpen() && !wave_.Close())
        Log::Error("Audio: the wave file could not be completed (disk full?).");
    output_ = AudioOutput::None;
    waveDebt_ = 0;
}

void AudioModule::ReleaseBuffers() {
    // Clips outlive the device, but buffer names belong to it. Zeroing them makes BufferOf upload
    // the samples again for the next device.
    ClipLibrary::Instance().ForEachClip([](AudioClip& clip) {
        if (clip.alBuffer) {
            ALuint b = clip.alBuffer;
            alDeleteBuffers(1, &b);
            clip.alBuffer = 0;
        }
    });
}

AudioModule::VoiceId AudioModule::Start(AudioSource& owner, AudioClip* clip, bool oneShot,
                                        float volumeScale) {
    if (!clip) return {};
    // A free voice, else (for a one-shot) the oldest one-shot; a source's own clip always gets one.
    Voice* chosen = nullptr;
    for (Voice& v : voices_)
        if (!v.owner) {
            chosen = &v;
            break;
        }
    if (!chosen) {
        // The lowest serial is the one-shot that started first. If no voice holds a one-shot,
        // nothing is taken over and the caller gets an id with index -1.
        for (Voice& v : voices_)
            if (v.oneShot && (!chosen || v.serial < chosen->serial)) chosen = &v;
        if (!chosen) return {};
        Release(*chosen);
    }
    chosen->owner = &owner;
    chosen->clip = clip;
    chosen->oneShot = oneShot;
    chosen->volumeScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
    chosen->position = 0;
    // Each start takes a new serial, so ids handed out for earlier uses of this slot stop
    // matching.
    chosen->serial = nextSerial_++;
    chosen->alPlaying = false;
    const auto index = static_cast<std::size_t>(chosen - voices_.data());
    // This has to follow the Release above, which may have moved the end below the chosen slot.
    voicesEnd_ = std::max(voicesEnd_, index + 1);
    if (device_) Sync(*chosen);  // heard from the next mix on, not a frame late
    return {static_cast<int>(index), chosen->serial};
}

// Frees the slot but keeps its OpenAL source for the next sound. The owner must be cleared before
// the trim, which looks for trailing slots without one: with voices 0, 1 and 4 in use the end is
// 5, and releasing voice 4 brings it down to 2.
void AudioModule::Release(Voice& v) {
    if (v.alSource && v.alPlaying) {
        alSourceStop(v.alSource);
        alSourcei(v.alSource, AL_BUFFER, 0);
    }
    v.alPlaying = false;
    v.owner = nullptr;
    v.clip = nullptr;
    while (voicesEnd_ > 0 && !voices_[voicesEnd_ - 1].owner) --voicesEnd_;
}

void AudioModule::Stop(VoiceId id) {
    if (id.index < 0 || id.index >= kVoices) return;
    Voice& v = voices_[static_cast<std::size_t>(id.index)];
    // Comparing serials keeps an old id from stopping whichever sound has since taken over the
    // slot.
    if (v.owner && v.serial == id.serial) Release(v);
}

void AudioModule::StopAll(const AudioSource& owner) {
    for (Voice& v : voices_)
        if (v.owner == &owner) Release(v);
}

bool AudioModule::IsPlaying(VoiceId id) const {
    if (id.index < 0 || id.index >= kVoices) return false;
    const Voice& v = voices_[static_cast<std::size_t>(id.index)];
    return v.owner && v.serial == id.serial;
}

bool AudioModule::IsPlayingAny(const AudioSource& owner) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.owner == &owner; });
}

std::vector<std::string> AudioModule::ClipsOf(const AudioSource& owner) const {
    std::vector<const Voice*> mine;
    for (const Voice& v : voices_)
        if (v.owner == &owner) mine.push_back(&v);
    std::sort(mine.begin(), mine.end(), [](const Voice* a, const Voice* b) {
        return a->oneShot != b->oneShot ? !a->oneShot : a->serial < b->serial;
    });
    std::vector<std::string> names;
    for (const Voice* v : mine) names.push_back(v->clip->name);
    return names;
}

int AudioModule::VoicesInUse() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.owner; }));
}

// Uploads a clip's samples once and shares the buffer between the voices that play it. Returns 0
// when there are no samples or the upload fails; Sync then leaves the voice unstarted and tries
// again the next time it runs.
unsigned AudioModule::BufferOf(AudioClip& clip) {
    if (clip.alBuffer) return clip.alBuffer;
    if (clip.data.samples.empty()) return 0;
    ALuint b = 0;
    alGenBuffers(1, &b);
    const ALenum format = clip.data.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(b, format, clip.data.samples.data(),
                 static_cast<ALsizei>(clip.data.samples.size() * sizeof(std::int16_t)), clip.data.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return 0;
    }
    clip.alBuffer = b;
    return b;
}

// Brings one voice's OpenAL source in line with its owner and clip, starting it if it isn't
// playing yet. The voice must have an owner and a device must be open; callers check both. It can
// run repeatedly, since a playing voice only has its gain, pitch and looping updated.
void AudioModule::Sync(Voice& v) {
    AudioSource& s = *v.owner;
    AudioClip& clip = *v.clip;
    const bool loop = !v.oneShot && s.loop;
    const float pitch = std::clamp(s.pitch, 0.05f, 4.0f);
    const float gain = std::clamp(s.EffectiveVolume() * v.volumeScale, 0.0f, 1.0f);
    if (!clip.ready()) return;  // pending music starts once it is here; silent clips stay silent
    if (v.alPlaying && v.alGeneration != clip.generation) {
        // The clip was remade under the voice: play the new samples from the top.
        alSourceStop(v.alSource);
        // OpenAL refuses to delete a buffer that is still attached to a source, so it is detached
        // first.
        alSourcei(v.alSource, AL_BUFFER, 0);
        if (clip.alBuffer) {
            ALuint b = clip.alBuffer;
            alDeleteBuffers(1, &b);
            clip.alBuffer = 0;
        }
        v.alPlaying = false;
    }
    if (!v.alSource) {
        alGenSources(1, &v.alSource);
        if (alGetError() != AL_NO_ERROR) {
            v.alSource = 0;
            return;
        }
        // Placed at the listener's own position, the source has no direction or distance.
        alSourcei(v.alSource, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(v.alSource, AL_POSITION, 0, 0, 0);
    }
    alSourcef(v.alSource, AL_GAIN, gain);
    alSourcef(v.alSource, AL_PITCH, pitch);
    alSourcei(v.alSource, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if (!v.alPlaying) {
        const unsigned buffer = BufferOf(clip);
        if (!buffer) return;
        alSourcei(v.alSource, AL_BUFFER, static_cast<ALint>(buffer));
        // A voice that starts on the device late joins at its clock position. The floor on the
        // length keeps fmod from dividing by zero, which would give NaN.
        alSourcef(v.alSource, AL_SEC_OFFSET,
                  static_cast<float>(std::fmod(v.position, std::max(1e-3f, clip.length))));
        alSourcePlay(v.alSource);
        v.alPlaying = true;
        v.alGeneration = clip.generation;
    }
}

void AudioModule::Advance(float seconds) {
    // Taking in finished renders first lets music that has just become ready start in this same
    // pass.
    ClipLibrary::Instance().Poll();
    // An index loop to the live end: a voice that finishes here may move the end down.
    for (std::size_t i = 0; i < voicesEnd_; ++i) {
        Voice& v = voices_[i];
        if (!v.owner) continue;
        AudioSource& s = *v.owner;
        // Music still rendering waits at its start; everything else runs on, heard or not.
        if (v.clip->state == AudioClip::State::Pending) {
            continue;
        }
        // A negative pitch counts as 0 here, so the position does not run backwards.
        v.position += static_cast<double>(seconds) * std::max(0.0f, s.pitch);
        const auto length = static_cast<double>(v.clip->length);
        const bool loop = !v.oneShot && s.loop;
        if (!loop && v.position >= length) {
            Release(v);
            continue;
        }
        // Within [0, length) the remainder is the position itself.
        if (loop && length > 0 && !(v.position >= 0 && v.position < length))
            v.position = std::fmod(v.position, length);
        if (device_) Sync(v);
    }
}

// A frame is one sample for each of the two channels, so 735 frames fill 1470 values.
bool AudioModule::Mix(std::size_t frames, std::vector<std::int16_t>& out) {
    if (!loopback_ || frames == 0) return false;
    out.resize(frames * 2);
    LoopbackDevice::Render(device_, out.data(), static_cast<int>(frames));
    return true;
}

void AudioModule::FrameEnd() {
    const float dt = engine_.clock().unscaledDeltaTime();
    if (output_ == AudioOutput::WaveFile) {
        // Mix what this frame sounded like, then move the voices on.
        waveDebt_ += static_cast<double>(dt) * kWaveRate;
        const auto frames = static_cast<std::size_t>(waveDebt_);
        waveDebt_ -= static_cast<double>(frames);
        // Syncing before the mix puts volume and pitch changes made during this frame into its own
        // samples.
        for (std::size_t i = 0; i < voicesEnd_; ++i)
            if (voices_[i].owner && device_) Sync(voices_[i]);
        if (Mix(frames, mixBuffer_)) wave_.Append(mixBuffer_.data(), mixBuffer_.size());
    }
    Advance(dt);
}
