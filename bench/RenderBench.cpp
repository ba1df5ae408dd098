// Level1 with the rider riding by script (full right input, a jump wherever a gap opens or a wall
// blocks the way, healed when the hazards have hurt it, back to the start after the finish; the
// timed headless ride replays what the script did in an untimed one): the cost of
// drawing a frame with the software renderer, how fast the game simulates without drawing, heap allocations
// per steady frame, the time to load the level, and the peak memory of a headless run of the binary.
#include "Bench.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/audio/AudioModule.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Image.h"
#include "platform/render/RenderModule.h"
#include "platform/render/TextureCache.h"
#include "platform/render/Window.h"
#include "platform/render/WindowModule.h"
#include "platform/ui/EventSystem.h"
#include "rider/AnimalController.h"
#include "rider/AnimalHealth.h"
#include "rider/AnimalMotor.h"

#include <SDL2/SDL.h>
#include <spawn.h>
#include <stb_image_write.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.0f / 60.0f;
using Clock = std::chrono::steady_clock;

const fs::path& ContentDir() {
    static const fs::path dir = fs::path(SUNDOWN_SOURCE_DIR) / "content";
    return dir;
}

// Runs a callback every frame update.
class Pilot : public Component {
    SUNDOWN_COMPONENT(Pilot)
public:
    std::function<void()> onUpdate;
    void Update() override { onUpdate(); }
};

// What the pilot did in one of its updates (bits): decided with two raycasts in an untimed ride,
// replayed in the timed one, so the timed figure is of the game's own frame.
enum PilotAction : std::uint8_t { kHeal = 1, kRestart = 2, kJump = 4 };
using PilotLog = std::vector<std::uint8_t>;

// Level1 as the game runs it, with a scripted rider. Given a log to replay, the pilot does what it
// says (and decides again past its end); otherwise it decides, and logs what it did into `record`
// when given one.
struct Level1Run {
    Engine engine;
    RenderModule* render = nullptr;
    SceneObject* rider = nullptr;
    AnimalHealth* health = nullptr;
    Rigidbody2D* body = nullptr;

    enum Target { kHeadless, kOffscreen, kWindow };
    Level1Run(ContentLibrary& library, Target target, const PilotLog* replay = nullptr,
              PilotLog* record = nullptr) {
        Input& input = engine.Module<Input>();
        engine.Module<EventSystem>();
        // Sound as a run without a sound device has it: the clips' lengths, no music rendered on a
        // worker beside the frames being timed.
        std::string error;
        if (!engine.Module<AudioModule>().Open(AudioOutput::None, {}, error)) return;
        if (target == kOffscreen) {
            render = &engine.Module<RenderModule>();
            render->UseOffscreen(1280, 720);
        } else if (target == kWindow) {
            WindowModule& windows = engine.Module<WindowModule>();
            WindowSettings settings;
            settings.vsync = false;
            render = &engine.Module<RenderModule>();
            if (!windows.Open(settings) || !render->UseWindow(windows)) return;
            render->SetDrawEveryFrame(false);  // drawn and shown by the figure's own loop
        }
        engine.Module<SceneManager>().SetContent(&library);
        if (!engine.Module<SceneManager>().LoadSceneNow("Level1")) return;
        rider = engine.ActiveScene().Find("Rider");
        if (!rider) return;
        input.SetAxisOverride("Horizontal", 1);
        auto* controller = rider->GetComponent<AnimalController>();
        auto* motor = rider->GetComponent<AnimalMotor>();
        body = rider->GetComponent<Rigidbody2D>();
        health = rider->GetComponent<AnimalHealth>();
        PhysicsWorld2D* physics = &PhysicsWorld2D::Of(engine.ActiveScene());
        const SceneObject* finish = engine.ActiveScene().Find("FinishLine");
        const float goal = finish ? finish->transform().position().x + 2 : 58;
        const auto decide = [=, this]() -> std::uint8_t {
            std::uint8_t act = 0;
            const Vec2 feet = rider->transform().position().xy();
            // The thorn bush and the spikes still hurt at every lap; healed, the rider rides on.
            if (health && !health->IsDead() && health->CurrentHealth() < 60) act |= kHeal;
            // Past the finish: ride again from the start.
            if (feet.x > goal) return act | kRestart;
            const LayerMask ground = LayerMask::Of(8), solid{LayerMask::Of(0).value | ground.value};
            const bool gap = !physics->Raycast(feet + Vec2{0.3f, 0.5f}, {0, -1}, 1.5f, ground);
            const bool blocked =
                static_cast<bool>(physics->Raycast(feet + Vec2{0, 0.9f}, {1, 0}, 1.6f, solid));
            if (controller && motor && motor->IsGrounded && (gap || blocked)) act |= kJump;
            return act;
        };
        rider->AddComponent<Pilot>()->onUpdate = [=, this, next = std::size_t{0}]() mutable {
            const std::uint8_t act = replay && next < replay->size() ? (*replay)[next++] : decide();
            if (record) record->push_back(act);
            if (act & kHeal) health->AddHealth(40);
            if (act & kRestart) {
                rider->transform().SetPosition({0, -2, 0});
                if (body) body->SetVelocity({0, 0});
            }
            if (act & kJump) controller->Jump();
        };
    }
    bool ok() const { return rider != nullptr; }
    // The figures are of a level being ridden: a rider that died meanwhile makes them meaningless.
    bool RiderAlive(const char* figure) const {
        if (health && health->IsDead()) {
            std::fprintf(stderr, "bench: the rider died during %s; the figure is of an idle level\n", figure);
            return false;
        }
        return true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    // Where the rider is and how it moves, bit for bit: equal at the end of two rides only when
    // they were the same ride.
    std::array<std::uint32_t, 5> RiderState() const {
        const Vec3 p = rider->transform().position();
        const Vec2 v = body ? body->velocity() : Vec2{};
        const int hp = health ? health->CurrentHealth() : 0;
        return {std::bit_cast<std::uint32_t>(p.x), std::bit_cast<std::uint32_t>(p.y),
                std::bit_cast<std::uint32_t>(v.x), std::bit_cast<std::uint32_t>(v.y),
                static_cast<std::uint32_t>(hp)};
    }
};

double PerFrame(long long count, int frames) { return static_cast<double>(count) / frames; }

double Median(std::vector<double> v) {
    if (v.empty() || std::any_of(v.begin(), v.end(), [](double x) { return std::isnan(x); }))
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool OpenContent(ContentLibrary& library) {
    if (library.Open(ContentDir())) return true;
    std::fprintf(stderr, "bench: cannot open %s: %s\n", ContentDir().c_str(),
                 library.problems().Summary().c_str());
    return false;
}

fs::path SundownBinary() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const fs::path binary = self.parent_path().parent_path() / "sundown";
    if (ec || !fs::exists(binary)) {
        std::fprintf(stderr, "bench: no sundown binary at %s\n", binary.c_str());
        return {};
    }
    return binary;
}

// The "VmHWM" line of /proc/<pid>/status in megabytes: the process's own peak, which the rusage of
// a spawned child is not (it starts from the spawning process's peak).
double PeakRssMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

struct ChildRun {
    double wallMs = std::numeric_limits<double>::quiet_NaN();
    double peakRssMb = std::numeric_limits<double>::quiet_NaN();
};

// Runs the game binary with these arguments (and extra environment) to its end, watching its peak
// memory while it runs. NaN figures when it cannot be run or fails.
ChildRun RunSundown(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    ChildRun out;
    const fs::path binary = SundownBinary();
    if (binary.empty()) return out;
    args.insert(args.begin(), binary.string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = env;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return out;
    double peak = 0;
    int status = 0;
    for (;;) {
        peak = std::max(peak, PeakRssMb(pid));
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return out;
        usleep(2000);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench: %s did not finish cleanly\n", argv[0]);
        return out;
    }
    out.wallMs = ms;
    out.peakRssMb = peak;
    return out;
}

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("sundown-bench-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

SUNDOWN_BENCH(render) {
    Log::SetStderr(false);
    ContentLibrary library;
    if (!OpenContent(library)) return;
    Level1Run run(library, Level1Run::kOffscreen);
    if (!run.ok()) return;
    run.Frames(60);
    run.render->DrawFrame();  // paints the sprites and makes the textures
    double worst = 0;         // of the frames drawMs timed last
    const auto drawMs = [&] {
        std::vector<double> ms;
        for (int i = 0; i < 300; ++i) {
            run.Frames(1);
            const auto start = Clock::now();
            run.render->DrawFrame();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        worst = *std::max_element(ms.begin(), ms.end());
        return Median(ms);
    };
    constexpr int kFrames = 300;
    const auto countAllocations = [&](const std::string& figure) {
        CountAllocations(true);
        for (int i = 0; i < kFrames; ++i) {
            run.Frames(1);
            run.render->DrawFrame();
        }
        const Allocations count = CountAllocations(false);
        if (run.RiderAlive(figure.c_str())) {
            Report(figure, PerFrame(count.ours, kFrames), "allocs");
            Report(figure + "_sdl", PerFrame(count.sdl, kFrames), "allocs");
        }
    };
    const double full = drawMs();
    Report("render_frame_ms_1280x720", full, "ms");
    // The camera zooms with the rider's speed: the worst frame shows what a new zoom costs.
    Report("render_frame_worst_ms_1280x720", worst, "ms");
    countAllocations("allocs_per_drawn_frame_steady");
    // The same frames with SDL scaling and mirroring the sprites' own textures at every copy, as the
    // GPU renderers do.
    run.render->textures()->SetScalesCopies(false);
    const double sdlScaling = drawMs();
    Report("render_frame_ms_1280x720_sdl_scaling", sdlScaling, "ms");
    countAllocations("allocs_per_drawn_frame_sdl_scaling");
    Report("render_frame_scaled_copies_speedup", sdlScaling / full, "x");
    run.render->textures()->SetScalesCopies(true);
    run.render->DrawFrame();
    // A PNG of the frame by the game's encoder (Image::SavePng, SDL_image's) and by stb_image_write's.
    Image frame;
    if (run.render->Capture(frame)) {
        TempDir dir;
        const fs::path file = dir.path / "shot.png";
        std::vector<double> png, stbPng;
        for (int i = 0; i < 5; ++i) {
            std::string error;
            auto start = Clock::now();
            if (!frame.SavePng(file, error)) break;
            png.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            start = Clock::now();
            stbi_write_png(file.c_str(), frame.width(), frame.height(), 4, frame.pixels().data(),
                           frame.width() * 4);
            stbPng.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        Report("screenshot_png_ms", Median(png), "ms");
        Report("screenshot_png_ms_stb", Median(stbPng), "ms");
    }
    // What the parallax backdrop costs: the same ride drawn with its layers switched off.
    for (const char* layer : {"Sun", "Cloud", "SmallCloud", "FarMesas", "NearHills", "NearCacti"})
        if (SceneObject* o = run.engine.ActiveScene().Find(layer)) o->SetActive(false);
    const double bare = drawMs();
    Report("render_frame_ms_without_backdrop_layers", bare, "ms");
    Report("render_backdrop_layers_cost_ratio", full / bare, "x");
}

// The same ride in a window drawn by SDL's software renderer (a machine without a GPU), on SDL's
// offscreen video driver: drawing the frame and showing it.
SUNDOWN_BENCH(window_software) {
    Log::SetStderr(false);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Without a GPU there is no GL for SDL to show the window's surface through: its own memory.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ContentLibrary library;
    if (!OpenContent(library)) return;
    Level1Run run(library, Level1Run::kWindow);
    if (!run.ok() || !run.render->target() || !run.render->target()->software()) {
        std::fprintf(stderr, "bench: no software-rendered window on the offscreen video driver\n");
        return;
    }
    run.Frames(60);
    run.render->DrawFrame();  // paints the sprites and makes the textures
    std::vector<double> ms, presentMs;
    for (int i = 0; i < 300; ++i) {
        run.Frames(1);
        const auto start = Clock::now();
        run.render->DrawFrame();
        const auto drawn = Clock::now();
        run.render->target()->Present();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        presentMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - drawn).count());
    }
    if (!run.RiderAlive("window_software_frame_ms_1280x720")) return;
    Report("window_software_frame_ms_1280x720", Median(ms), "ms");
    Report("window_software_frame_worst_ms_1280x720", *std::max_element(ms.begin(), ms.end()), "ms");
    Report("window_software_present_ms_1280x720", Median(presentMs), "ms");
}

SUNDOWN_BENCH(level1_headless) {
    Log::SetStderr(false);
    ContentLibrary library;
    if (!OpenContent(library)) return;
    {
        constexpr int kWarmUp = 120;
        constexpr int kFrames = 6000;  // 100 simulated seconds
        // The pilot's two raycasts a frame are not the game's: it decides in an untimed ride, and
        // the timed ride replays what it did.
        PilotLog ride;
        std::array<std::uint32_t, 5> rideEnd{};
        {
            Level1Run decided(library, Level1Run::kHeadless, nullptr, &ride);
            if (!decided.ok()) return;
            decided.Frames(kWarmUp + kFrames);
            rideEnd = decided.RiderState();
        }
        Level1Run run(library, Level1Run::kHeadless, &ride);
        if (!run.ok()) return;
        run.Frames(kWarmUp);
        const auto start = Clock::now();
        run.Frames(kFrames);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        if (run.RiderState() != rideEnd) {
            std::fprintf(stderr,
                         "bench: the replayed Level1 ride ended elsewhere than the decided one; "
                         "headless_frame_us_level1 would be of another ride\n");
        } else if (run.RiderAlive("headless_frame_us_level1")) {
            Report("headless_sim_speedup", kFrames * kDt / wall, "x");
            Report("headless_frame_us_level1", wall / kFrames * 1e6, "us");
        }
    }
    {
        Level1Run run(library, Level1Run::kHeadless);
        if (!run.ok()) return;
        run.Frames(120);  // 2 s of warm-up: pools and lists reach their size
        constexpr int kFrames = 10000;
        CountAllocations(true);
        run.Frames(kFrames);
        const Allocations count = CountAllocations(false);
        if (run.RiderAlive("allocs_per_frame_steady")) {
            Report("allocs_per_frame_steady", PerFrame(count.ours, kFrames), "allocs");
            Report("allocs_per_frame_steady_sdl", PerFrame(count.sdl, kFrames), "allocs");
        }
    }
    const double load = LevelLoadMs(library, "Level1", 15);
    if (std::isnan(load)) return;
    Report("level_load_ms", load, "ms");

    TempDir dir;
    std::ofstream(dir.path / "ride.txt") << "0 key down Right\n";
    const std::string data = (dir.path / "data").string();
    const ChildRun headless =
        RunSundown({"--headless", "--scene", "Level1", "--seconds", "30", "--input",
                    (dir.path / "ride.txt").string(), "--data-dir", data, "--log-level", "error"});
    Report("peak_rss_mb_headless", headless.peakRssMb, "MB");
    // Start to the first presented frame: a window run of one frame on SDL's offscreen video driver,
    // to its exit (so it includes the teardown, a millisecond or two).
    std::vector<double> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(RunSundown({"--frames", "1", "--data-dir", data, "--log-level", "error"},
                                   {"SDL_VIDEODRIVER=offscreen"})
                            .wallMs);
    Report("window_first_frame_ms", Median(first), "ms");
}
