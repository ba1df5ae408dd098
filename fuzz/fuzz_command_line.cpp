// Feeds arbitrary bytes to the command-line parser as arguments (split at NUL bytes) and asks the
// parsed options for the run's frame count. Refusals must be one line naming the problem.
#include "app/HarnessOptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"sundown"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    HarnessOptions o;
    std::string error;
    if (!HarnessOptions::Parse(static_cast<int>(argv.size()), argv.data(), o, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (auto frames = o.FrameLimit(); frames && (*frames < 0 || *frames > HarnessOptions::kMaxFrames))
        std::abort();
    return 0;
}
