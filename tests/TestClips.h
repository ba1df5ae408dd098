#pragma once
// Short procedural clips for audio tests: a quiet tone of a given length under a test-only name.
#include "platform/audio/ClipLibrary.h"

#include <cmath>
#include <string>
#include <vector>

inline std::string TestClip(const std::string& name, float seconds, float level = 0.5f, float freq = 440) {
    ClipLibrary& lib = ClipLibrary::Instance();
    if (!lib.IsDefined(name))
        lib.Define(name, [seconds, level, freq] {
            std::vector<float> s(static_cast<std::size_t>(seconds * 44100));
            for (std::size_t i = 0; i < s.size(); ++i)
                s[i] = level * std::sin(6.2831853f * freq * static_cast<float>(i) / 44100.0f);
            return ClipSamples::FromFloat(s, 44100, 1);
        });
    return name;
}
