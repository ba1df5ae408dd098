#include "platform/PlatformDrivers.h"

#include "platform/native/CurlTransport.h"

std::unique_ptr<FrameLoop> PlatformDrivers::MakeFrameLoop() { return std::make_unique<BlockingFrameLoop>(); }

// A saved file is on disk once SQLite has committed it.
void PlatformDrivers::KeepData() {}

std::unique_ptr<WebTransport> PlatformDrivers::MakeWebTransport() {
    return std::make_unique<CurlTransport>();
}

bool PlatformDrivers::HasThreads() { return true; }
