#include "platform/web/BrowserFrameLoop.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

namespace {
// clang-format off
// Counts the frame for the page (Module.sundownFrames), notes when it starts (the last 600 times
// between frame starts in Module.sundownFrameGapMs) and reads whether the page asked the run to stop.
bool BeginFrame() {
    return EM_ASM_INT({
        Module['sundownFrames'] = (Module['sundownFrames'] || 0) + 1;
        const now = performance.now();
        const last = Module['sundownFrameStart'];
        const gaps = Module['sundownFrameGapMs'] || (Module['sundownFrameGapMs'] = []);
        if (last !== undefined) gaps.push(now - last);
        if (gaps.length > 600) gaps.shift();
        Module['sundownFrameStart'] = now;
        return Module['sundownStopRequested'] ? 1 : 0;
    }) != 0;
}

// Keeps how long the frame took (the last 600, Module.sundownFrameMs) and when the first one ended
// (Module.sundownFirstFrameAt, ms since the page began to load), for the benchmarks.
void EndFrame() {
    EM_ASM({
        const now = performance.now();
        const times = Module['sundownFrameMs'] || (Module['sundownFrameMs'] = []);
        times.push(now - Module['sundownFrameStart']);
        if (times.length > 600) times.shift();
        if (Module['sundownFirstFrameAt'] === undefined) Module['sundownFirstFrameAt'] = now;
    });
}
// clang-format on
}  // namespace

int BrowserFrameLoop::Run(std::function<bool()> frame, std::function<int()> finish) {
    frame_ = std::move(frame);
    finish_ = std::move(finish);
    emscripten_set_main_loop_arg(&BrowserFrameLoop::Step, this, 0, false);
    if (!window_) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    emscripten_unwind_to_js_event_loop();
}

void BrowserFrameLoop::Step(void* self) {
    auto* loop = static_cast<BrowserFrameLoop*>(self);
    if (!BeginFrame() && loop->frame_()) {
        EndFrame();
        return;
    }
    emscripten_cancel_main_loop();
    emscripten_force_exit(loop->finish_());
}
