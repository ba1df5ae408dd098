#pragma once
// Every clip the game can play, by name. A clip is, in this order of precedence:
//   - a file <content>/sounds/NAME.wav or NAME.ogg (replaces anything else of that name),
//   - a procedural clip: a generator registered with SUNDOWN_REGISTER_CLIPS, run the first time the
//     clip is asked for,
//   - a score <content>/music/NAME.score, rendered by the MusicRenderer. Rendering runs on a worker
//     thread where the build has threads (else at once); until it is done the clip is Pending and
//     plays as silence, so no frame waits for the music.
// An unknown name is reported once. Main thread only, except the render workers, which share
// nothing with it but their own job.
#include "platform/audio/AudioClip.h"
#include "platform/audio/MusicRenderer.h"

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class ClipLibrary {
public:
    using Generator = std::function<ClipSamples()>;

    static ClipLibrary& Instance();
    ~ClipLibrary();

    // Adds or replaces a procedural clip (forgets its samples if they were made).
    void Define(std::string name, Generator generate);
    bool IsDefined(std::string_view name) const { return generators_.count(name) > 0; }
    std::vector<std::string> DefinedNames() const;
    // Runs the generator of a procedural clip afresh (the library's copy is left alone).
    bool Synthesise(std::string_view name, ClipSamples& out) const;

    // Where sounds/ and music/ are looked for (default: the source tree's content/). Changing it
    // forgets every loaded clip.
    void SetContentDirectory(const std::filesystem::path& dir);
    const std::filesystem::path& contentDirectory() const { return contentDir_; }

    // When off, scores are not rendered (a run without a sound device needs only their length).
    void SetRenderMusic(bool on) { renderMusic_ = on; }
    bool rendersMusic() const { return renderMusic_; }
    void SetMusicRenderer(std::unique_ptr<MusicRenderer> renderer);

    // The clip of that name (made on first use), or null: an unknown name is reported once.
    AudioClip* Get(std::string_view name);
    // Makes the clip of that name now if it is not made yet, so playing it later costs nothing
    // (scenes prepare the clips they name as they load). An unknown name is left to be reported when
    // it is played.
    void Prepare(std::string_view name);
    // Starts rendering every score in music/ that is not rendered yet.
    void PrefetchMusic();
    // Takes in finished renders. Called once a frame by the audio module.
    void Poll();
    // Waits for every render in flight (tests, benchmarks, and runs that record their sound).
    void FinishPending();
    bool HasPending() const { return !jobs_.empty(); }

    // Forgets every made clip (their device buffers must have been released).
    void Clear();
    template <typename F>
    void ForEachClip(F&& f) {
        for (auto& [name, clip] : clips_) f(*clip);
    }

    // For SUNDOWN_REGISTER_CLIPS.
    bool AddRegistration(void (*fn)(ClipLibrary&));

private:
    ClipLibrary();
    struct Job {
        AudioClip* clip = nullptr;
        Score score;
        ClipSamples result;
        std::string error;
        bool ok = false;
        std::atomic<bool> done{false};
        std::thread worker;
    };
    AudioClip* Make(const std::string& name, bool report);
    bool LoadFile(const std::string& name, AudioClip& clip);
    bool StartScore(const std::filesystem::path& file, AudioClip& clip);
    void Finish(Job& job);

    std::map<std::string, Generator, std::less<>> generators_;
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
    std::set<std::string, std::less<>> reported_;
    std::deque<std::unique_ptr<Job>> jobs_;
    std::unique_ptr<MusicRenderer> renderer_;
    std::filesystem::path contentDir_;
    bool renderMusic_ = true;
    bool rendererChecked_ = false;
    bool rendererAvailable_ = false;
};

#define SUNDOWN_CLIPS_CAT2(a, b) a##b
#define SUNDOWN_CLIPS_CAT(a, b) SUNDOWN_CLIPS_CAT2(a, b)
#define SUNDOWN_REGISTER_CLIPS(fn)                                            \
    [[maybe_unused]] static const bool SUNDOWN_CLIPS_CAT(kClips_, __LINE__) = \
        ClipLibrary::Instance().AddRegistration(fn)
