/*
 * Runs frames back to back until one returns false, then returns finish's status.
 */
#include "platform/FrameLoop.h"

#include <chrono>
#include <thread>

int BlockingFrameLoop::Run(std::function<bool()> frame, std::function<int()> finish) {
    while (frame())
        if (rest_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return finish();
}
