#include "app/Harness.h"

#include "app/ContentReloader.h"
#include "app/HarnessDrivers.h"
#include "app/HarnessOptions.h"
#include "app/InputScript.h"
#include "app/StateDump.h"
#include "flow/RemoteGameConfig.h"
#include "platform/Application.h"
#include "platform/DataDir.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/InputRecording.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "platform/ads/AdNetworkClock.h"
#include "platform/ads/InterstitialCard.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/ui/EventSystem.h"

#include <fmt/format.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Restores the previous handlers when the run ends (the harness also runs inside tests).
class StopSignals {
public:
    StopSignals() {
        g_stop = 0;
        int_ = std::signal(SIGINT, OnSignal);
        term_ = std::signal(SIGTERM, OnSignal);
    }
    ~StopSignals() {
        std::signal(SIGINT, int_);
        std::signal(SIGTERM, term_);
    }

private:
    void (*int_)(int);
    void (*term_)(int);
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "sundown: %s\n", message.c_str());
    return 2;
}

fs::path ContentDir(const HarnessOptions& o) {
    if (!o.content.empty()) return o.content;
    if (const char* env = std::getenv("SUNDOWN_CONTENT_DIR"); env && *env) return env;
    return fs::path(SUNDOWN_SOURCE_DIR) / "content";
}

// The start scene by name or by build index; empty means index 0.
bool StartScene(const HarnessOptions& o, const ContentLibrary& library, std::string& name,
                std::string& error) {
    const BuildSettings& s = library.settings();
    std::string list;
    for (const std::string& n : s.scenes()) list += (list.empty() ? "" : ", ") + n;
    if (o.scene.empty()) {
        name = s.scenes().empty() ? std::string() : s.scenes().front();
    } else if (o.scene.find_first_not_of("0123456789") == std::string::npos) {
        // Any number of digits ("0000001" is 1), as long as the number fits.
        long long index = 0;
        const auto [end, ec] = std::from_chars(o.scene.data(), o.scene.data() + o.scene.size(), index);
        if (ec != std::errc{} || index >= s.SceneCount()) {
            error = fmt::format("--scene {}: no scene at that build index (build order: {})", o.scene, list);
            return false;
        }
        name = s.scenes()[static_cast<std::size_t>(index)];
    } else {
        name = o.scene;
        if (s.SceneIndex(name) < 0 && !library.HasSceneFile(name)) {
            error = fmt::format("--scene {}: no such scene (build order: {})", o.scene, list);
            return false;
        }
    }
    if (name.empty()) {
        error = "the build order is empty";
        return false;
    }
    return true;
}

// An output file's place, checked before the run so that a long run is not lost at its end.
bool CheckDestination(const char* option, const fs::path& file, std::string& error) {
    if (file.empty()) return true;
    std::error_code ec;
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (fs::is_directory(file, ec)) error = fmt::format("{} {}: is a directory", option, file.string());
    else if (!fs::is_directory(dir, ec))
        error = fmt::format("{} {}: no directory {}", option, file.string(), dir.string());
    else if (::access(dir.c_str(), W_OK) != 0 || (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0))
        error = fmt::format("{} {}: cannot write there", option, file.string());
    else return true;
    return false;
}

int Validate(ContentLibrary& library, const fs::path& dir) {
    std::vector<std::string> lines;
    const bool ok = ContentReloader::Check(library, dir, lines);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    if (!ok) {
        std::printf("%zu problem(s)\n", lines.size());
        return 1;
    }
    std::printf("content OK: %d scene(s), %zu template(s), %zu data asset(s)\n",
                library.settings().SceneCount(), library.templates().size(), library.assets().size());
    return 0;
}

}  // namespace

int RunSundown(int argc, char** argv) {
    HarnessOptions o;
    std::string error;
    if (!HarnessOptions::Parse(argc, argv, o, error)) return Fail(error);
    if (o.help) {
        std::fputs(HarnessOptions::Usage(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("sundown %s (%s)\n", std::string(Application::version()).c_str(),
                    std::string(Application::identifier()).c_str());
        return 0;
    }
    if (!CheckDestination("--dump", o.dump, error) ||
        !CheckDestination("--screenshot", o.screenshot, error) ||
        !CheckDestination("--record", o.record, error))
        return Fail(error);
    if (o.logLevel) Log::SetLevel(*o.logLevel);
    if (!o.logFile.empty() && !Log::SetFile(o.logFile.string()))
        return Fail(fmt::format("--log-file {}: cannot open it for writing", o.logFile.string()));
    struct CloseLog {
        ~CloseLog() { Log::SetFile({}); }
    } closeLog;

    const fs::path contentDir = ContentDir(o);
    std::error_code ec;
    if (!fs::is_directory(contentDir, ec))
        return Fail(
            fmt::format("content directory {} not found (give --content DIR or set SUNDOWN_CONTENT_DIR)",
                        contentDir.string()));

    // The library outlives the engine: components may look at shared assets while they are torn down.
    // So do the libraries --watch reads.
    ContentLibrary library;
    std::unique_ptr<ContentReloader> reloader;
    Engine engine;
    Input& input = engine.Module<Input>();  // first, so every later module sees this frame's input
    engine.Module<EventSystem>();           // pointers reach the UI before the frame's steps
    if (o.validate) return Validate(library, contentDir);
    if (!library.Open(contentDir)) return Fail(library.problems().Summary());
    AdNetworkSettings adSettings;
    if (!AdNetworkSettings::Load(contentDir, adSettings, error)) return Fail(error);
    // PNG replacements live beside the rest of the content.
    if (SpriteLibrary& sprites = SpriteLibrary::Instance(); sprites.artDirectory() != contentDir / "art")
        sprites.SetArtDirectory(contentDir / "art");

    std::unique_ptr<InputScript> script;
    if (!o.input.empty()) {
        script = InputScript::Load(o.input, error);
        if (!script) return Fail(error);
    }
    std::shared_ptr<InputRecording> replay;
    if (!o.replay.empty()) {
        replay = std::make_shared<InputRecording>();
        if (!InputRecording::Load(o.replay, *replay, error)) return Fail("--replay " + error);
        const std::string now = library.ContentVersion(replay->scene);
        if (replay->contentVersion != now)
            return Fail(fmt::format(
                "--replay {}: recorded with other content (scene {}, content {}; now {}); not replayed",
                o.replay.string(), replay->scene, replay->contentVersion, now));
    }
    HarnessDrivers drivers = HarnessDrivers::Select(o, engine);
    if (replay) {
        // The recorded frame times, then the run's own; headless, the run ends with the recording
        // unless told otherwise.
        drivers.time =
            std::make_unique<RecordedFrameTime>(replay->deltas, engine.clock(), std::move(drivers.time));
        if (o.headless && !drivers.frames) drivers.frames = replay->frames();
    }
    RemoteGameConfig::SetUrlOverride(o.adsConfigUrl);
    struct DropUrl {
        ~DropUrl() { RemoteGameConfig::SetUrlOverride(std::nullopt); }
    } dropUrl;
    std::string start = replay ? replay->scene : std::string();
    if (!replay && !StartScene(o, library, start, error)) return Fail(error);
    if (replay && library.settings().SceneIndex(start) < 0 && !library.HasSceneFile(start))
        return Fail(fmt::format("--replay {}: no scene {} in this content", o.replay.string(), start));
    // Checked before anything is written anywhere: a broken scene leaves the store untouched.
    {
        ObjectTree tree;
        ContentProblems problems;
        if (!library.CheckScene(start, tree, problems)) return Fail(problems.Summary());
    }
    if (!drivers.StartVideo(engine, error)) return Fail(error);
    ClipLibrary::Instance().SetContentDirectory(contentDir);
    if (!drivers.StartAudio(engine, error)) return Fail(error);

    RenderModule* render = engine.FindModule<RenderModule>();
    bool shotTaken = false, shotWritten = false;
    if (!o.screenshot.empty()) {
        render->onScreenshot = [&](const fs::path&, bool ok) {
            shotTaken = true;
            shotWritten = ok;
        };
    }

    if (!o.dataDir.empty()) DataDir::SetExplicit(o.dataDir);
    Preferences::OpenShared(DataDir::Path());
    Analytics::OpenShared(DataDir::Path());
    // Pads arrive with the window's events; a player's own mappings may sit beside the saves.
    if (drivers.video == HarnessDrivers::Video::Window)
        Input::EnableGamepads(DataDir::Path() / "gamecontrollerdb.txt");
    struct ClosePrefs {
        ~ClosePrefs() {
            Analytics::CloseShared();
            Preferences::CloseShared();
        }
    } closePrefs;
    Random::Seed(o.seed);
    input.SetScreenSize(Screen::width(), Screen::height());
    if (script) input.AddSource(std::move(script));
    if (replay) {
        // Where the recorded run started from, before the scene's objects wake.
        Random::Seed(replay->randomState);
        engine.clock().Restore(replay->clockStart);
        input.Replay(replay);
    }

    // The ad network of this run, showing its ads on this engine's card; gone before the engine is.
    // Its latencies count the engine's real time, so a headless run gets its ads at the same frames
    // on any machine.
    auto network =
        std::make_unique<SimulatedAdNetwork>(adSettings, AdDelivery::DefaultMode(), AdDelivery::Clock::Fed);
    network->SetPresenter(&engine.Module<InterstitialCard>());
    engine.Module<AdNetworkClock>().Follow(network->ClockFeed());
    AdService::UseShared(std::move(network));
    struct DropAds {
        ~DropAds() { AdService::UseShared(nullptr); }
    } dropAds;

    SceneManager& scenes = engine.Module<SceneManager>();
    scenes.SetContent(&library);
    if (!scenes.LoadSceneNow(start)) return Fail(fmt::format("scene \"{}\" could not be loaded", start));
    if (o.watch) {
        reloader = std::make_unique<ContentReloader>(contentDir, scenes, [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
    }

    // Without --screenshot-at the shot is of the last frame (the one reaching --seconds on a clock
    // that cannot count the frames ahead).
    const double shotAt = o.screenshotAt.value_or(drivers.seconds.value_or(-1));
    bool shotRequested = false;
    long long frame = 0;
    StopSignals signals;
    const auto runFrame = [&] {
        if (g_stop || engine.QuitRequested() || (drivers.frames && frame >= *drivers.frames)) return false;
        if (drivers.seconds && engine.clock().unscaledTime() >= *drivers.seconds) return false;
        if (reloader) reloader->Poll(engine.clock().unscaledTime());
        const float delta = drivers.time->Next();
        // The frame about to run ends at FrameEnd(); the shot is of the first one at or after S.
        const bool lastFrame = drivers.frames && frame + 1 == *drivers.frames;
        if (!o.screenshot.empty() && !shotRequested &&
            ((shotAt >= 0 && drivers.time->FrameEnd() >= shotAt - 1e-9) || (shotAt < 0 && lastFrame))) {
            render->RequestScreenshot(o.screenshot);
            shotRequested = true;
        }
        engine.Frame(delta);
        ++frame;
        return true;
    };
    const auto finish = [&] {
        int status = 0;
        if (!o.dump.empty()) {
            if (!StateDump::Write(StateDump::Build(engine, &library, &Preferences::Shared()), o.dump, error))
                status = Fail("--dump: " + error);
        }
        if (!o.record.empty()) {
            if (const InputRecording* run = input.recording(); !run)
                status = Fail("--record: no scene was played");
            else if (!run->Save(o.record, error)) status = Fail("--record " + error);
        }
        if (!o.screenshot.empty() && !shotTaken)
            status = Fail(fmt::format("--screenshot: the run ended before {} s", o.screenshotAt.value_or(0)));
        else if (!o.screenshot.empty() && !shotWritten)
            status = Fail("--screenshot: " + o.screenshot.string() + " could not be written");
        return status;
    };
    return drivers.loop->Run(runFrame, finish);
}
