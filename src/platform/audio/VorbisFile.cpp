/*
 * Decodes a whole Ogg Vorbis file into interleaved 16-bit samples, filling out only on success and
 * error only on failure.
 */
#include "platform/audio/VorbisFile.h"

#include <cstdlib>
#include <system_error>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace vorbis {

bool Read(const std::filesystem::path& file, ClipSamples& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no such file";
        return false;
    }
    int channels = 0, rate = 0;
    short* samples = nullptr;
    const int frames = stb_vorbis_decode_filename(file.string().c_str(), &channels, &rate, &samples);
    const bool ok = frames > 0 && (channels == 1 || channels == 2) && rate > 0;
    if (ok) {
        out.sampleRate = rate;
        out.channels = channels;
        // A frame holds one sample per channel, so 1000 stereo frames are 2000 samples.
        out.samples.assign(samples,
                           samples + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    } else {
        error = "not an Ogg Vorbis file of one or two channels";
    }
    // The decoder's buffer belongs to the caller, even when the clip is refused; after a failed
    // decode the pointer is still null, which free ignores.
    std::free(samples);
    return ok;
}

}  // namespace vorbis
