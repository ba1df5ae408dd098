#pragma once
// Ogg Vorbis files (through stb_vorbis), mono or stereo, decoded whole into a clip's samples.
#include "platform/audio/AudioClip.h"

#include <filesystem>
#include <string>

namespace vorbis {

// False with a one-line `error` naming what is wrong.
bool Read(const std::filesystem::path& file, ClipSamples& out, std::string& error);

}  // namespace vorbis
