#include "platform/PlatformDrivers.h"

#include "platform/web/BrowserFrameLoop.h"
#include "platform/web/FetchTransport.h"

#include <emscripten.h>

std::unique_ptr<FrameLoop> PlatformDrivers::MakeFrameLoop() { return std::make_unique<BrowserFrameLoop>(); }

// The page mounts the data directory on IndexedDB and reads it in before main() (web/sundown-page.js);
// this copies it back. FS.syncfs must not overlap itself, so a request made while a copy runs is
// folded into one more copy after it. Module.sundownDataKept counts the copies finished (tests
// wait for it before they reload the page).
// clang-format off
EM_JS(void, sundown_keep_data, (), {
    if (!Module.sundownKeepData) {
        let running = false, again = false;
        Module.sundownKeepData = function() {
            if (running) {
                again = true;
                return;
            }
            running = true;
            FS.syncfs(false, function(error) {
                running = false;
                Module.sundownDataKept = (Module.sundownDataKept || 0) + 1;
                if (error) err("warning: the saved data could not be copied into the browser storage (" + error + ")");
                if (again) {
                    again = false;
                    Module.sundownKeepData();
                }
            });
        };
    }
    Module.sundownKeepData();
});
// clang-format on

void PlatformDrivers::KeepData() { sundown_keep_data(); }

std::unique_ptr<WebTransport> PlatformDrivers::MakeWebTransport() {
    return std::make_unique<FetchTransport>();
}

// The browser build is compiled without -pthread: a std::thread could not start.
bool PlatformDrivers::HasThreads() { return false; }
