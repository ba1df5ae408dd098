/*
 * Measures the median time to load a scene and run its first frame, building a fresh engine for
 * each run.
 */
#include "Bench.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/content/SceneManager.h"
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

// Engine and module setup stay untimed; one failed load drops all samples and returns NaN.
double bench::LevelLoadMs(ContentLibrary& library, const std::string& scene, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        Engine engine;
        engine.Module<Input>();
        engine.Module<EventSystem>();
        SceneManager& scenes = engine.Module<SceneManager>();
        scenes.SetContent(&library);
        const auto start = std::chrono::steady_clock::now();
        if (!scenes.LoadSceneNow(scene)) return std::numeric_limits<double>::quiet_NaN();
        engine.Frame(1.0f / 60.0f);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Empty when runs is zero or negative. Even counts take the upper middle: 4 runs give index 2,
    // the third fastest.
    if (ms.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}
