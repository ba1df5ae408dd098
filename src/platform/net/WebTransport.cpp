/*
 * Creates the driver on the first Default call and words the error for oversized bodies, "64 KiB"
 * with the present cap.
 */
#include "platform/net/WebTransport.h"

#include "platform/PlatformDrivers.h"

#include <fmt/format.h>

WebTransport& WebTransport::Default() {
    static const std::unique_ptr<WebTransport> driver = PlatformDrivers::MakeWebTransport();
    return *driver;
}

std::string WebTransport::BodyTooLargeError() {
    return fmt::format("Response body is larger than {} KiB", kMaxBodyBytes / 1024);
}
