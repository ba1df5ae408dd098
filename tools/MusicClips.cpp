// Renders a score with the desktop build's music renderer (FluidSynth) and writes the clip as Ogg
// Vorbis: the browser build has no synthesiser and ships its tunes this way (cmake/Web.cmake runs
// this for every content/music/*.score). The clip is decoded again before it is kept, so a file
// that would not play as the same loop never reaches the page.
//
//   sundown_music_clips [--quality Q] SCORE OUT.ogg
//
// Q is Vorbis's quality, -0.1..1. The default, 0 (some 50 kbit/s for the game's stereo tunes),
// keeps both tunes near 400 KiB, which the browser build downloads before its first frame.
#include "platform/audio/MusicRenderer.h"
#include "platform/audio/Score.h"

#include <vorbis/vorbisenc.h>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int kRate = 44100;  // the clip library's music rate

bool WritePages(ogg_stream_state& stream, std::FILE* out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        if (std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out) !=
                static_cast<std::size_t>(page.header_len) ||
            std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out) !=
                static_cast<std::size_t>(page.body_len))
            return false;
    }
    return true;
}

// Encodes the clip (VBR at `quality`) into `out`; false with `error` set.
bool Encode(const ClipSamples& clip, float quality, std::FILE* out, std::string& error) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, clip.channels, clip.sampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        error = "the Vorbis encoder refused " + std::to_string(clip.channels) + " channel(s) at " +
                std::to_string(clip.sampleRate) + " Hz, quality " + std::to_string(quality);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);  // a fixed serial number: the same score gives the same bytes

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    bool ok = WritePages(stream, out, true);  // the audio starts on a page of its own

    const std::size_t frames = clip.frames();
    const auto channels = static_cast<std::size_t>(clip.channels);
    std::size_t at = 0;
    bool ended = false;
    while (ok && !ended) {
        constexpr std::size_t kChunk = 4096;
        const std::size_t n = std::min(kChunk, frames - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // the end of the stream: what is left comes out below
            ended = true;
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t c = 0; c < channels; ++c)
                    buffer[c][i] = static_cast<float>(clip.samples[(at + i) * channels + c]) / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                ok = WritePages(stream, out, false);
            }
        }
    }
    ok = ok && WritePages(stream, out, true);
    if (!ok) error = "writing failed";
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "sundown_music_clips: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    float quality = 0.0f;
    int arg = 1;
    if (arg + 1 < argc && std::string(argv[arg]) == "--quality") {
        char* end = nullptr;
        quality = std::strtof(argv[arg + 1], &end);
        if (!end || *end || quality < -0.1f || quality > 1.0f)
            return Fail(std::string("--quality takes a number from -0.1 to 1, not '") + argv[arg + 1] + "'");
        arg += 2;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: sundown_music_clips [--quality Q] SCORE OUT.ogg\n");
        return 2;
    }
    const std::filesystem::path scoreFile = argv[arg], outFile = argv[arg + 1];

    std::ifstream in(scoreFile, std::ios::binary);
    if (!in) return Fail(scoreFile.string() + ": cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Score score;
    std::string error;
    if (!Score::Parse(text, score, error)) return Fail(scoreFile.string() + ": " + error);

    auto renderer = MusicRenderer::CreateDefault();
    if (!renderer->Available(error)) return Fail(error);
    ClipSamples clip;
    if (!renderer->Render(score, kRate, true, clip, error)) return Fail(scoreFile.string() + ": " + error);
    if (clip.frames() == 0) return Fail(scoreFile.string() + ": the tune is empty");

    // Written beside the target and renamed into place, so a failed run leaves no clip behind.
    const std::filesystem::path partial = outFile.string() + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out) return Fail(partial.string() + ": cannot be written");
    const bool encoded = Encode(clip, quality, out, error);
    if (std::fclose(out) != 0 && encoded) error = "writing failed";
    if (!encoded || !error.empty()) {
        std::filesystem::remove(partial);
        return Fail(outFile.string() + ": " + error);
    }

    int channels = 0, rate = 0;
    short* decoded = nullptr;
    const int frames = stb_vorbis_decode_filename(partial.c_str(), &channels, &rate, &decoded);
    std::free(decoded);
    if (frames != static_cast<int>(clip.frames()) || channels != clip.channels || rate != clip.sampleRate) {
        std::filesystem::remove(partial);
        return Fail(outFile.string() + ": decodes to " + std::to_string(frames) + " frames, not the " +
                    std::to_string(clip.frames()) + " rendered");
    }
    std::error_code ec;
    std::filesystem::rename(partial, outFile, ec);
    if (ec) return Fail(outFile.string() + ": " + ec.message());
    return 0;
}
