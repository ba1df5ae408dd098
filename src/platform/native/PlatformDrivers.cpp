#include "platform/PlatformDrivers.h"

std::unique_ptr<FrameLoop> PlatformDrivers::MakeFrameLoop() { return std::make_unique<BlockingFrameLoop>(); }

// A saved file is on disk once SQLite has committed it.
void PlatformDrivers::KeepData() {}
