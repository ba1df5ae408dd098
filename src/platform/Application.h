#pragma once
// The application's identity, from the build (CMake project version).
#include <string_view>

struct Application {
    static constexpr std::string_view identifier() { return SUNDOWN_APP_ID; }
    static constexpr std::string_view version() { return SUNDOWN_VERSION; }
};
