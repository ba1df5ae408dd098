#pragma once
// The engine's sound: plays clips for audio sources through OpenAL Soft, in voices: each source has
// its own voice for its clip, and one-shots share a pool, so overlapping sounds do not cut each
// other (a full pool takes over its oldest one-shot). Sources are 2D: no position, no distance.
//
// Outputs, chosen once by the program:
//   None      no device at all (headless runs, tests): voices keep their state and advance with the
//             clock exactly as they would with sound, so the game behaves the same
//   Device    the system's default device; without one, one warning and the game goes on as None
//   WaveFile  the mix is rendered in step with the game clock (an OpenAL loopback device) and written
//             to a WAV file: what a player would have heard, sample-exact and reproducible
//
// Each frame, at its end, voices advance by the frame's unscaled time (sound does not slow down with
// the time scale), finished one-shots free their voice, the levels of sources and mixer groups reach
// the device, finished music renders are taken in, and a wave-file run mixes the frame's samples.
#include "platform/Engine.h"
#include "platform/audio/WavFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class AudioSource;
class AudioClip;

enum class AudioOutput { None, Device, WaveFile };

class AudioModule : public EngineModule {
public:
    static constexpr int kVoices = 32;
    static constexpr int kWaveRate = 44100;

    explicit AudioModule(Engine& engine);
    ~AudioModule() override;

    // False with a one-line `error` only when a WaveFile output cannot be written; a missing device
    // is a warning, not a failure.
    bool Open(AudioOutput output, const std::filesystem::path& waveFile, std::string& error);
    void Close();
    AudioOutput output() const { return output_; }
    bool hasDevice() const { return device_ != nullptr; }

    // Voices. An id stays valid (and reads as not playing) after its voice has been reused.
    struct VoiceId {
        int index = -1;
        std::uint32_t serial = 0;
        explicit operator bool() const { return index >= 0; }
    };
    VoiceId Start(AudioSource& owner, AudioClip* clip, bool oneShot, float volumeScale);
    void Stop(VoiceId id);
    void StopAll(const AudioSource& owner);
    bool IsPlaying(VoiceId id) const;
    bool IsPlayingAny(const AudioSource& owner) const;
    // Names of the clips the source plays now (its own first, then one-shots, oldest first).
    std::vector<std::string> ClipsOf(const AudioSource& owner) const;
    int VoicesInUse() const;

    // Renders `frames` samples of the mix into `out` (stereo 16-bit) without writing them anywhere:
    // for the wave-file output and for benchmarks. Only with the WaveFile output.
    bool Mix(std::size_t frames, std::vector<std::int16_t>& out);
    // Brings voices, levels and clips up to date and advances voices by `seconds` (FrameEnd does
    // this with the frame's unscaled delta).
    void Advance(float seconds);

    void FrameEnd() override;

private:
    struct Voice {
        AudioSource* owner = nullptr;  // null: free
        AudioClip* clip = nullptr;
        bool oneShot = false;
        float volumeScale = 1;
        double position = 0;  // seconds into the clip
        std::uint32_t serial = 0;
        unsigned alSource = 0;
        unsigned alGeneration = 0;  // clip generation the device plays
        bool alPlaying = false;
    };
    bool OpenDevice(std::string& warning);
    bool OpenLoopback(std::string& error);
    void Release(Voice& v);
    void Sync(Voice& v);
    unsigned BufferOf(AudioClip& clip);
    void ReleaseBuffers();

    Engine& engine_;
    AudioOutput output_ = AudioOutput::None;
    void* device_ = nullptr;   // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    bool loopback_ = false;    // device_ is a loopback device (LoopbackDevice.h)
    std::vector<Voice> voices_;
    // One past the last voice in use: voices are taken from the front, so the frame's walk over
    // them stops after the few that play.
    std::size_t voicesEnd_ = 0;
    std::uint32_t nextSerial_ = 1;
    wav::Writer wave_;
    double waveDebt_ = 0;  // fractional samples owed to the file
    std::vector<std::int16_t> mixBuffer_;
};
