#pragma once
// The drivers that differ between the desktop build and the browser build. The build compiles one
// of native/PlatformDrivers.cpp and web/PlatformDrivers.cpp; every other engine source is the same
// on both, so this is the one place where the two builds behave differently.
//
//   driver         desktop                           browser
//   frame loop     a loop that blocks until the end  the page calls each frame (emscripten_set_main_loop)
//   data kept      written files are on disk         the data directory is copied into IndexedDB
#include "platform/FrameLoop.h"

#include <memory>

struct PlatformDrivers {
    // The loop that calls a run's frames.
    static std::unique_ptr<FrameLoop> MakeFrameLoop();

    // Makes what was just written into the data directory outlive this run (the preference store
    // calls it after each save). Returns at once; in the browser the copy finishes on its own, one
    // copy at a time.
    static void KeepData();
};
