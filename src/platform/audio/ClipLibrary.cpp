/*
 * Makes clips by name and keeps them, so repeated lookups share one AudioClip. Make tries a sound
 * file, then a generator, then a music score, and a score may be rendered on a worker thread.
 * Workers write just to their Job; the clip itself changes when Finish runs from Poll or
 * FinishPending. Code that replaces the renderer or drops clips must finish the pending jobs
 * first.
 */
#include "platform/audio/ClipLibrary.h"

#include "platform/Log.h"
#include "platform/PlatformDrivers.h"
#include "platform/audio/VorbisFile.h"
#include "platform/audio/WavFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr int kMusicRate = 44100;

// Names become parts of file paths, so separators and '..' are refused to keep lookups inside the
// content folders.
bool SafeName(std::string_view name) {
    return !name.empty() && name.find_first_of("/\\") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}
}  // namespace

ClipLibrary& ClipLibrary::Instance() {
    static ClipLibrary library;
    return library;
}

ClipLibrary::ClipLibrary() : contentDir_(fs::path(SUNDOWN_SOURCE_DIR) / "content") {}

ClipLibrary::~ClipLibrary() {
    // Cancelling comes before the joins, which wait for each worker to return.
    if (renderer_) renderer_->Cancel();
    for (auto& job : jobs_)
        if (job->worker.joinable()) job->worker.join();
}

bool ClipLibrary::AddRegistration(void (*fn)(ClipLibrary&)) {
    fn(*this);
    return true;
}

void ClipLibrary::Define(std::string name, Generator generate) {
    // A clip already made is remade in place: sources may hold it by pointer.
    if (auto it = clips_.find(name); it != clips_.end()) {
        AudioClip& clip = *it->second;
        clip.data = generate();
        clip.length = clip.data.seconds();
        clip.state = AudioClip::State::Ready;
        // A voice playing the old samples compares this number with its own and restarts on the
        // new ones.
        ++clip.generation;
    }
    generators_[std::move(name)] = std::move(generate);
}

std::vector<std::string> ClipLibrary::DefinedNames() const {
    std::vector<std::string> names;
    for (const auto& [name, g] : generators_) names.push_back(name);
    return names;
}

bool ClipLibrary::Synthesise(std::string_view name, ClipSamples& out) const {
    auto g = generators_.find(name);
    if (g == generators_.end()) return false;
    out = g->second();
    return true;
}

void ClipLibrary::SetMusicRenderer(std::unique_ptr<MusicRenderer> renderer) {
    FinishPending();  // a worker may still be rendering with the renderer this replaces
    renderer_ = std::move(renderer);
    rendererChecked_ = false;
}

void ClipLibrary::SetContentDirectory(const fs::path& dir) {
    if (dir == contentDir_) return;
    FinishPending();
    Clear();
    contentDir_ = dir;
}

void ClipLibrary::Clear() {
    // Each job points at a clip in the map, so the jobs must end before the clips are destroyed.
    // Pointers obtained from Get are invalid after this.
    FinishPending();
    clips_.clear();
    reported_.clear();
}

AudioClip* ClipLibrary::Get(std::string_view name) {
    if (name.empty()) return nullptr;
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    return Make(std::string(name), true);
}

// Makes the clip ahead of its first use. A missing name is not reported here; a later Get tries
// again and reports it.
void ClipLibrary::Prepare(std::string_view name) {
    if (name.empty() || clips_.find(name) != clips_.end()) return;
    Make(std::string(name), false);
}

// Failed names are not stored, so each later request searches again, while reported_ holds the
// message to one. With report off the general failure messages are skipped, though a broken file
// or score still logs its own.
AudioClip* ClipLibrary::Make(const std::string& name, bool report) {
    if (!SafeName(name)) {
        if (report && reported_.insert(name).second)
            Log::Errorf("Audio: '{}' is not a clip name (no slashes or '..').", name);
        return nullptr;
    }
    auto clip = std::make_unique<AudioClip>();
    clip->name = name;
    std::error_code ec;
    const fs::path score = contentDir_ / "music" / (name + ".score");
    bool made = LoadFile(name, *clip);
    if (!made) {
        if (auto g = generators_.find(name); g != generators_.end()) {
            clip->data = g->second();
            clip->length = clip->data.seconds();
            made = true;
        } else if (fs::is_regular_file(score, ec)) {
            made = StartScore(score, *clip);
            if (!made) reported_.insert(name);  // the score's fault is reported already
        }
    }
    if (!made) {
        if (report && reported_.insert(name).second)
            Log::Warningf(
                "Audio: no clip named '{}' (not synthesised, and no sounds/{}.wav, .ogg or music/{}.score in "
                "{}).",
                name, name, name, contentDir_.string());
        return nullptr;
    }
    AudioClip* out = clip.get();
    // Moving the unique_ptr leaves the clip at the same address, so the pointer a render job
    // already took in StartScore stays good.
    clips_.emplace(name, std::move(clip));
    return out;
}

// A WAV wins over an OGG of the same name. An unreadable file is logged and the search goes on, so
// a broken WAV can still be replaced by the OGG.
bool ClipLibrary::LoadFile(const std::string& name, AudioClip& clip) {
    std::error_code ec;
    const fs::path wavFile = contentDir_ / "sounds" / (name + ".wav");
    const fs::path oggFile = contentDir_ / "sounds" / (name + ".ogg");
    if (fs::is_regular_file(wavFile, ec)) {
        std::string error;
        if (wav::Read(wavFile, clip.data, error)) {
            clip.length = clip.data.seconds();
            return true;
        }
        Log::Errorf("Audio: {}: {}; the built-in sound plays instead.", wavFile.string(), error);
    }
    if (fs::is_regular_file(oggFile, ec)) {
        std::string error;
        if (vorbis::Read(oggFile, clip.data, error)) {
            clip.length = clip.data.seconds();
            return true;
        }
        Log::Errorf("Audio: {}: {}; the built-in sound plays instead.", oggFile.string(), error);
    }
    return false;
}

bool ClipLibrary::StartScore(const fs::path& file, AudioClip& clip) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Score score;
    std::string error;
    if (!Score::Parse(text, score, error)) {
        Log::Errorf("Audio: {}: {}", file.string(), error);
        return false;
    }
    score.file = file;
    // The length comes from the score, so voices can keep time even if no samples arrive. The clip
    // starts as Silent, which is how the early returns below leave it.
    clip.length = static_cast<float>(score.seconds());
    clip.state = AudioClip::State::Silent;
    if (!renderMusic_) return true;
    if (!renderer_) renderer_ = MusicRenderer::CreateDefault();
    if (!rendererChecked_) {
        rendererChecked_ = true;
        std::string why;
        rendererAvailable_ = renderer_->Available(why);
        if (!rendererAvailable_) Log::Warningf("Music: {}; the music stays silent.", why);
    }
    if (!rendererAvailable_) return true;

    clip.state = AudioClip::State::Pending;
    auto job = std::make_unique<Job>();
    job->clip = &clip;
    job->score = std::move(score);
    // The worker uses this raw pointer; the job is on the heap, so moving its owner into jobs_
    // does not move it.
    Job* j = job.get();
    MusicRenderer* renderer = renderer_.get();
    auto work = [j, renderer] {
        j->ok = renderer->Render(j->score, kMusicRate, true, j->result, j->error);
        // The release store pairs with the acquire load in Poll: once that sees done, it also sees
        // ok, result and error.
        j->done.store(true, std::memory_order_release);
    };
    if (!PlatformDrivers::HasThreads()) {
        // The finished job still goes through jobs_, so the clip stays Pending until the next
        // Poll, just as with a thread.
        work();  // no threads in this build: render now, on this thread
    } else {
        try {
            j->worker = std::thread(work);
        } catch (const std::system_error&) {
            work();  // none to be had just now: the same, on this thread
        }
    }
    jobs_.push_back(std::move(job));
    return true;
}

void ClipLibrary::PrefetchMusic() {
    std::error_code ec;
    // With an error code passed in, a missing music folder gives an empty walk instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(contentDir_ / "music", ec)) {
        if (entry.path().extension() != ".score") continue;
        const std::string name = entry.path().stem().string();
        if (!clips_.count(name)) Get(name);
    }
}

void ClipLibrary::Finish(Job& job) {
    // The join ends the worker's use of the job before its result is moved out; it blocks if the
    // render is still running.
    if (job.worker.joinable()) job.worker.join();
    AudioClip& clip = *job.clip;
    if (job.ok) {
        clip.data = std::move(job.result);
        clip.length = clip.data.seconds();
        clip.state = AudioClip::State::Ready;
        ++clip.generation;
    } else {
        clip.state = AudioClip::State::Silent;
        Log::Warningf("Music: '{}' could not be rendered: {}; it stays silent.", clip.name, job.error);
    }
}

void ClipLibrary::Poll() {
    // Jobs are taken in the order they were started, without waiting. One that finished early
    // stays queued until those ahead of it are done.
    while (!jobs_.empty() && jobs_.front()->done.load(std::memory_order_acquire)) {
        Finish(*jobs_.front());
        jobs_.pop_front();
    }
}

// Unlike Poll this waits for every job, and it cancels nothing, so it can take as long as the
// remaining renders.
void ClipLibrary::FinishPending() {
    while (!jobs_.empty()) {
        Finish(*jobs_.front());
        jobs_.pop_front();
    }
}
