#pragma once
// The browser's frame loop: the page calls each frame (emscripten_set_main_loop) and gets control
// back between them, since a loop that never returned would freeze the page. A run with a window
// takes the browser's animation frames, which the display paces; a run without one (headless in the
// page) takes its frames back to back, yielding to the page between them.
//
// Run does not return: the run's frames are called from the page from then on, and the stack that
// called Run stays as it is (the frame and finish calls may use its locals). When `frame` says stop,
// or the page asks the run to stop (Module.sundownStopRequested, as SIGTERM does natively),
// `finish` is called and the program exits with its status. Module.sundownFrames counts the frames
// run so far, Module.sundownFrameMs holds how long the last ones took, for the page, its tests and
// the benchmarks.
#include "platform/FrameLoop.h"

class BrowserFrameLoop : public FrameLoop {
public:
    int Run(std::function<bool()> frame, std::function<int()> finish) override;
    // Only a run with a window calls this; in a browser its frames are the display's in any case.
    void SetDisplayPaced(bool /*paced*/) override { window_ = true; }

private:
    static void Step(void* self);

    std::function<bool()> frame_;
    std::function<int()> finish_;
    bool window_ = false;
};
