#include "platform/net/WebTransport.h"

#include "platform/net/CurlTransport.h"

#include <fmt/format.h>

WebTransport& WebTransport::Default() {
    // The only place that chooses a driver. A browser build has no threads and no libcurl: its fetch
    // driver goes here behind __EMSCRIPTEN__.
    static CurlTransport curl;
    return curl;
}

std::string WebTransport::BodyTooLargeError() {
    return fmt::format("Response body is larger than {} KiB", kMaxBodyBytes / 1024);
}
