#include "platform/PlatformDrivers.h"

// A saved file is on disk once SQLite has committed it.
void PlatformDrivers::KeepData() {}
