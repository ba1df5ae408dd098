// Level1 with the rider riding by script (full right input, a jump wherever a gap opens or a wall
// blocks the way, back to the start after the finish): the cost of drawing a frame with the
// software renderer, how fast the game simulates without drawing, heap allocations per steady
// frame, the time to load the level, and the peak memory of a headless run of the binary.
#include "Bench.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/EventSystem.h"
#include "rider/AnimalController.h"
#include "rider/AnimalMotor.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// Level1 as the game runs it, with a scripted rider.
struct Level1Run {
    Engine engine;
    RenderModule* render = nullptr;
    SceneObject* rider = nullptr;

    Level1Run(ContentLibrary& library, bool draw) {
        Input& input = engine.Module<Input>();
        engine.Module<EventSystem>();
        if (draw) {
            render = &engine.Module<RenderModule>();
            render->UseOffscreen(1280, 720);
        }
        engine.Module<SceneManager>().SetContent(&library);
        if (!engine.Module<SceneManager>().LoadSceneNow("Level1")) return;
        rider = engine.ActiveScene().Find("Rider");
        if (!rider) return;
        input.SetAxisOverride("Horizontal", 1);
        auto* controller = rider->GetComponent<AnimalController>();
        auto* motor = rider->GetComponent<AnimalMotor>();
        auto* body = rider->GetComponent<Rigidbody2D>();
        PhysicsWorld2D* physics = &PhysicsWorld2D::Of(engine.ActiveScene());
        const SceneObject* finish = engine.ActiveScene().Find("FinishLine");
        const float goal = finish ? finish->transform().position().x + 2 : 58;
        rider->AddComponent<Pilot>()->onUpdate = [=, this] {
            const Vec2 feet = rider->transform().position().xy();
            if (feet.x > goal) {
                // Past the finish: ride again from the start.
                rider->transform().SetPosition({0, -2, 0});
                if (body) body->SetVelocity({0, 0});
                return;
            }
            const LayerMask ground = LayerMask::Of(8), solid{LayerMask::Of(0).value | ground.value};
            const bool gap = !physics->Raycast(feet + Vec2{0.3f, 0.5f}, {0, -1}, 1.5f, ground);
            const bool blocked =
                static_cast<bool>(physics->Raycast(feet + Vec2{0, 0.9f}, {1, 0}, 1.6f, solid));
            if (controller && motor && motor->IsGrounded && (gap || blocked)) controller->Jump();
        };
    }
    bool ok() const { return rider != nullptr; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
};

double Median(std::vector<double> v) {
    if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool OpenContent(ContentLibrary& library) {
    if (library.Open(ContentDir())) return true;
    std::fprintf(stderr, "bench: cannot open %s: %s\n", ContentDir().c_str(),
                 library.problems().Summary().c_str());
    return false;
}

// Peak resident memory of the sundown binary (next to the bench's own folder) riding Level1
// headless for 30 simulated seconds; NaN when it cannot be run.
double PeakRssOfHeadlessRun() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const fs::path binary = self.parent_path().parent_path() / "sundown";
    if (ec || !fs::exists(binary)) {
        std::fprintf(stderr, "bench: no sundown binary at %s\n", binary.c_str());
        return std::numeric_limits<double>::quiet_NaN();
    }
    const fs::path dir = fs::temp_directory_path() / ("sundown-bench-rss-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "ride.txt") << "0 key down Right\n";
    const std::string input = (dir / "ride.txt").string(), data = (dir / "data").string(),
                      exe = binary.string();
    std::vector<std::string> args = {exe,       "--headless", "--scene",    "Level1", "--seconds",   "30",
                                     "--input", input,        "--data-dir", data,     "--log-level", "error"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    double mb = std::numeric_limits<double>::quiet_NaN();
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            mb = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
        else std::fprintf(stderr, "bench: %s did not finish cleanly\n", exe.c_str());
    }
    fs::remove_all(dir, ec);
    return mb;
}

}  // namespace

SUNDOWN_BENCH(render) {
    Log::SetStderr(false);
    ContentLibrary library;
    if (!OpenContent(library)) return;
    Level1Run run(library, true);
    if (!run.ok()) return;
    run.Frames(60);
    run.render->DrawFrame();  // paints the sprites and makes the textures
    const auto drawMs = [&] {
        std::vector<double> ms;
        for (int i = 0; i < 300; ++i) {
            run.Frames(1);
            const auto start = Clock::now();
            run.render->DrawFrame();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        return Median(ms);
    };
    const double full = drawMs();
    Report("render_frame_ms_1280x720", full, "ms");
    // What the parallax backdrop costs: the same ride drawn with its layers switched off.
    for (const char* layer : {"Sun", "Cloud", "SmallCloud", "FarMesas", "NearHills", "NearCacti"})
        if (SceneObject* o = run.engine.ActiveScene().Find(layer)) o->SetActive(false);
    const double bare = drawMs();
    Report("render_frame_ms_without_backdrop_layers", bare, "ms");
    Report("render_backdrop_layers_cost_ratio", full / bare, "x");
}

SUNDOWN_BENCH(level1_headless) {
    Log::SetStderr(false);
    ContentLibrary library;
    if (!OpenContent(library)) return;
    {
        Level1Run run(library, false);
        if (!run.ok()) return;
        run.Frames(120);
        constexpr int kFrames = 6000;  // 100 simulated seconds
        const auto start = Clock::now();
        run.Frames(kFrames);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        Report("headless_sim_speedup", kFrames * kDt / wall, "x");
    }
    {
        Level1Run run(library, false);
        if (!run.ok()) return;
        run.Frames(120);  // 2 s of warm-up: pools and lists reach their size
        constexpr int kFrames = 10000;
        bench::CountAllocations(true);
        run.Frames(kFrames);
        const long long allocations = bench::CountAllocations(false);
        Report("allocs_per_frame_steady", static_cast<double>(allocations) / kFrames, "allocs");
    }
    std::vector<double> load;
    for (int i = 0; i < 15; ++i) {
        Engine engine;
        engine.Module<Input>();
        engine.Module<EventSystem>();
        SceneManager& scenes = engine.Module<SceneManager>();
        scenes.SetContent(&library);
        const auto start = Clock::now();
        if (!scenes.LoadSceneNow("Level1")) return;
        engine.Frame(kDt);
        load.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    Report("level_load_ms", Median(load), "ms");
    Report("peak_rss_mb_headless", PeakRssOfHeadlessRun(), "MB");
}
