/*
 * Watches a content directory by comparing snapshots of it, and swaps the scene manager over to a
 * freshly read library when a change passes its checks. Poll limits how often Look runs and calls
 * Reload on a difference; Reload fills a separate library through Check, so the running scene's
 * content isn't touched until the new one is known to be sound. The manager gets a bare pointer,
 * while ownership stays here.
 */
#include "app/ContentReloader.h"

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/ads/AdNetworkSettings.h"
#include "platform/content/SceneManager.h"

#include <fmt/format.h>

namespace fs = std::filesystem;

namespace {
// A content directory is a few dozen files; past this many the look stops counting (and a change
// among the rest goes unseen) rather than stalling frames.
constexpr std::size_t kMaxFiles = 4096;
}  // namespace

// Look reads dir_, so dir_ has to stay declared before files_: members are initialised in
// declaration order.
ContentReloader::ContentReloader(fs::path dir, SceneManager& scenes, Printer print)
    : dir_(std::move(dir)), scenes_(scenes), print_(std::move(print)), files_(Look()) {}

ContentReloader::~ContentReloader() = default;

// A directory that can't be opened gives an empty snapshot, and an error during the walk ends it
// with the entries found so far.
ContentReloader::Snapshot ContentReloader::Look() const {
    Snapshot files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir_, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end && files.size() < kMaxFiles; it.increment(ec)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) continue;
        const auto time = it->last_write_time(fileError);
        const auto size = it->file_size(fileError);
        if (!fileError) files[it->path().string()] = {time, size};
    }
    return files;
}

bool ContentReloader::Poll(double now) {
    // After a look at 10.0, a call at 10.3 returns here and one at 10.5 looks again.
    if (now - lastLook_ < kPollInterval) return false;
    lastLook_ = now;
    Snapshot files = Look();
    if (files == files_) return false;
    // Stored before the reload, whatever its outcome, so a broken edit is reported once and not at
    // every look; the next try waits for another change.
    files_ = std::move(files);
    return Reload();
}

bool ContentReloader::Check(ContentLibrary& library, const fs::path& dir, std::vector<std::string>& lines) {
    library.Open(dir);
    ContentProblems problems;
    library.ValidateAll(problems);
    for (const ContentProblem& p : problems.All()) lines.push_back(p.ToString());
    AdNetworkSettings ads;
    std::string adsError;
    const bool adsOk = AdNetworkSettings::Load(dir, ads, adsError);
    if (!adsOk) lines.push_back(adsError);
    return problems.Empty() && adsOk;
}

bool ContentReloader::Reload() {
    auto library = std::make_unique<ContentLibrary>();
    std::vector<std::string> lines;
    if (!Check(*library, dir_, lines)) {
        for (const std::string& line : lines) print_(line);
        print_(fmt::format("{} problem(s); the running scene is kept", lines.size()));
        Log::Warningf("Content changed with {} problem(s); the running scene is kept.", lines.size());
        return false;
    }
    const std::string scene = scenes_.ActiveSceneName();
    ContentLibrary* previous = scenes_.content();
    scenes_.SetContent(library.get());
    // The new scene starts running, whatever paused the old one (as the result panel's scene changes do).
    Time::SetTimeScale(1);
    if (!scenes_.LoadSceneNow(scene)) {
        // The old pointer must go back before returning, because the new library is destroyed with
        // this scope.
        scenes_.SetContent(previous);
        print_(fmt::format("scene \"{}\" could not be reloaded; the running scene is kept", scene));
        return false;
    }
    // Moving the unique_ptr leaves the library at the same address, so the pointer the manager
    // holds stays valid.
    libraries_.push_back(std::move(library));
    ++reloads_;
    Log::Infof("Content changed: {} reloaded.", scene);
    print_(fmt::format("content reloaded: {}", scene));
    return true;
}
