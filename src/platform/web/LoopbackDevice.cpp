#include "platform/audio/LoopbackDevice.h"

// The browser's OpenAL (over Web Audio) plays only to the speakers.
bool LoopbackDevice::Open(int, void*&, void*&, std::string& error) {
    error = "--audio-wav: the browser's OpenAL has no loopback rendering";
    return false;
}

void LoopbackDevice::Render(void*, std::int16_t*, int) {}
