// Feeds arbitrary bytes to the input script parser as a script file, then plays what it accepted
// into a real Input over a few frames' worth of time. Rejected scripts must say why in one line.
#include "app/InputScript.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Engine* engine = [] {
        Log::SetStderr(false);
        auto* e = new Engine();  // one for the whole run, like the game's process
        e->Module<Input>().SetScreenSize(1280, 720);
        return e;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::unique_ptr<InputScript> script = InputScript::Parse(text, "fuzz.txt", error);
    if (!script) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    Input& input = engine->Module<Input>();
    for (double t = 0; t <= 2.0; t += 0.25) script->ApplyUntil(input, t);
    script->ApplyUntil(input, 1e300);
    return 0;
}
