#pragma once
// The drivers that differ between the desktop build and the browser build. The build compiles the
// sources of one of native/ and web/; every other engine source is the same on both, so these two
// folders are the one place where the two builds behave differently.
//
//   driver         desktop                           browser
//   frame loop     a loop that blocks until the end  the page calls each frame (emscripten_set_main_loop)
//   data kept      written files are on disk         the data directory is copied into IndexedDB
//   web requests   libcurl on a worker thread        the browser's fetch (emscripten_fetch), on the
//                  (native/CurlTransport)            main thread (web/FetchTransport)
//   sound to file  OpenAL Soft's loopback device     none: --audio-wav is refused
//                  (audio/LoopbackDevice.h)
//   threads        yes                               none: services that would start one run their
//                                                    work on the main thread instead
#include "platform/FrameLoop.h"
#include "platform/net/WebTransport.h"

#include <memory>

struct PlatformDrivers {
    // The loop that calls a run's frames.
    static std::unique_ptr<FrameLoop> MakeFrameLoop();

    // Makes what was just written into the data directory outlive this run (the preference store
    // calls it after each save). Returns at once; in the browser the copy finishes on its own, one
    // copy at a time.
    static void KeepData();

    // The driver that carries out web requests (WebTransport::Default() makes it once).
    static std::unique_ptr<WebTransport> MakeWebTransport();

    // Whether the build can start threads. Without them a service does its work on the main thread
    // (the ad network's answers wait in the main-thread hand-over, music renders at once).
    static bool HasThreads();
};
