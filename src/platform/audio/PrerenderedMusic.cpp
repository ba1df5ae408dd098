/*
 * Renders a score by decoding the .ogg beside its score file, so the notes, requested rate and
 * loop flag play no part.
 */
#include "platform/audio/PrerenderedMusic.h"

#include "platform/audio/VorbisFile.h"

#include <fmt/format.h>

bool PrerenderedMusic::Render(const Score& score, int, bool, ClipSamples& out, std::string& error) const {
    std::filesystem::path clip = score.file;
    clip.replace_extension(".ogg");
    if (score.file.empty() || !vorbis::Read(clip, out, error)) {
        // The reader's own reason is still in error here and is wrapped into the longer message.
        error = fmt::format(
            "{}: {} (this build has no synthesiser; it plays the clips rendered when it was built)",
            clip.string(), score.file.empty() ? "the score has no file" : error);
        return false;
    }
    return true;
}
