/*
 * Turns WAV bytes into a clip's samples and writes 16-bit PCM out as it arrives. Read loads the
 * whole file into a string and hands it to Parse, which first walks the chunks to note the format
 * and where the data lies, then checks what it found, then converts. 16-bit PCM is copied straight
 * across, while the other widths pass through floats in SampleAt. Writer works as Open, Append,
 * Close: the header goes out with provisional sizes, and Close seeks back to fill in the real
 * ones.
 */
#include "platform/audio/WavFile.h"

#include <fmt/format.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace wav {
namespace {

// Joins four bytes lowest first, whatever the host's byte order. The caller must make sure at + 3
// lies inside the string, as nothing is checked here. The casts to unsigned char keep bytes of
// 0x80 and up from being sign-extended over the others.
std::uint32_t U32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

// Gives one sample as a float, with integers scaled to the range from -1 up to just below 1. The
// bit width must be one that Parse lets through, since the default case takes anything else as
// 32-bit.
float SampleAt(const std::string& b, std::size_t at, int bits, bool isFloat) {
    if (isFloat) {
        std::uint32_t u = U32(b, at);
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    }
    switch (bits) {
        // 8-bit samples are unsigned with silence at 128, so 0 gives -1, 128 gives 0 and 255 gives
        // about 0.992.
        case 8: return (static_cast<float>(static_cast<unsigned char>(b[at])) - 128.0f) / 128.0f;
        case 16: return static_cast<float>(static_cast<std::int16_t>(U16(b, at))) / 32768.0f;
        case 24: {
            // Reading from one byte early puts the three sample bytes at the top of the word, so
            // the sign bit lands in place; the mask drops the foreign low byte. Bytes 00 00 80
            // become 0x80000000, which is -1. The early read stays in bounds because sample data
            // begins after the file and chunk headers.
            std::int32_t v = static_cast<std::int32_t>(U32(b, at - 1) & 0xFFFFFF00u);  // top 3 bytes
            return static_cast<float>(v) / 2147483648.0f;
        }
        default: return static_cast<float>(static_cast<std::int32_t>(U32(b, at))) / 2147483648.0f;
    }
}

// The result of the write is ignored here and in Put32; Close picks up a failure through ferror.
void Put16(std::FILE* f, std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
void Put32(std::FILE* f, std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

}  // namespace

// Leaves `out` untouched when it returns false, since it is filled only after all the checks have
// passed.
bool Parse(const std::string& b, ClipSamples& out, std::string& error) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::size_t dataAt = 0, dataSize = 0;
    // The loop condition guarantees a full 8-byte chunk header, so the subtraction of body from
    // the file size below cannot wrap. Chunks with other ids are stepped over.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::size_t size = U32(b, at + 4);
        const std::size_t body = at + 8;
        if (size > b.size() - body) {
            if (id != "data") break;
            dataAt = body;  // a truncated data chunk: take what is there
            dataSize = b.size() - body;
            break;
        }
        if (id == "fmt " && size >= 16) {
            format = U16(b, body);
            channels = U16(b, body + 2);
            rate = static_cast<int>(U32(b, body + 4));
            bits = U16(b, body + 14);
            // The sub-format begins 24 bytes into the chunk body, so its first two bytes need a
            // chunk of at least 26.
            if (format == 0xFFFE && size >= 26) format = U16(b, body + 24);  // extensible: sub-format
        } else if (id == "data") {
            dataAt = body;
            dataSize = size;
        }
        // Chunks are padded to an even length and the pad byte is not counted in the size: a
        // 5-byte body moves on by 6.
        at = body + size + (size & 1);
    }
    // The checks wait until the walk is over, so a data chunk may come before the format chunk.
    if (!format) {
        error = "no format chunk";
        return false;
    }
    const bool isFloat = format == 3;
    if ((format != 1 && !isFloat) || (isFloat && bits != 32) ||
        (!isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        error =
            fmt::format("unsupported sample format {} with {} bits (PCM or 32-bit float only)", format, bits);
        return false;
    }
    if (channels < 1 || channels > 2) {
        error = fmt::format("{} channels (mono or stereo only)", channels);
        return false;
    }
    // A stored rate too large for int turns negative in the cast and is refused here as well.
    if (rate < 1000 || rate > 192000) {
        error = fmt::format("sample rate {} Hz out of range", rate);
        return false;
    }
    // Zero can mean "none found" because a chunk body never starts before byte 20.
    if (!dataAt) {
        error = "no data chunk";
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(bits / 8);
    // Dividing and multiplying by the channel count drops an incomplete last frame: 10 bytes of
    // 16-bit stereo are 5 samples, so 2 frames and a count of 4.
    const std::size_t count =
        dataSize / bytes / static_cast<std::size_t>(channels) * static_cast<std::size_t>(channels);
    if (bits == 16 && !isFloat) {  // the clip's own format: taken as it is
        out.sampleRate = rate;
        out.channels = channels;
        out.samples.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            out.samples[i] = static_cast<std::int16_t>(U16(b, dataAt + i * 2));
        return true;
    }
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = SampleAt(b, dataAt + i * bytes, bits, isFloat);
    out = ClipSamples::FromFloat(samples, rate, channels);
    return true;
}

bool Read(const std::filesystem::path& file, ClipSamples& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open it";
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(bytes, out, error);
}

bool Writer::Open(const std::filesystem::path& file, int sampleRate, int channels, std::string& error) {
    // Finishes a file that is still open, so one Writer can be used for several files in turn.
    Close();
    file_ = std::fopen(file.string().c_str(), "wb");
    if (!file_) {
        error = fmt::format("cannot open {} for writing", file.string());
        return false;
    }
    sampleRate_ = sampleRate;
    channels_ = channels;
    samplesWritten_ = 0;
    failed_ = false;
    std::fwrite("RIFF", 1, 4, file_);
    // The RIFF size leaves out the first 8 bytes of the 44-byte header, hence 36 while there is no
    // data.
    Put32(file_, 36);
    std::fwrite("WAVEfmt ", 1, 8, file_);
    Put32(file_, 16);
    Put16(file_, 1);
    Put16(file_, static_cast<std::uint16_t>(channels));
    Put32(file_, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
    Put32(file_, static_cast<std::uint32_t>(sampleRate * channels * 2));
    Put16(file_, static_cast<std::uint16_t>(channels * 2));
    Put16(file_, 16);
    std::fwrite("data", 1, 4, file_);
    Put32(file_, 0);
    return true;
}

// The count is in samples, not frames, so a stereo frame counts as 2. A short write only sets
// failed_, which Close reports.
void Writer::Append(const std::int16_t* samples, std::size_t count) {
    if (!file_ || count == 0) return;
    // Little-endian on every target the game builds for; the bytes go out as they are.
    if (std::fwrite(samples, sizeof(std::int16_t), count, file_) != count) failed_ = true;
    samplesWritten_ += count;
}

// Does nothing and returns true when no file is open, so the destructor may call it after an
// explicit Close.
bool Writer::Close() {
    if (!file_) return true;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samplesWritten_ * 2);
    // Offsets 4 and 40 are where Open put the RIFF size and the data size. After 1000 samples they
    // receive 2036 and 2000.
    std::fseek(file_, 4, SEEK_SET);
    Put32(file_, 36 + dataBytes);
    std::fseek(file_, 40, SEEK_SET);
    Put32(file_, dataBytes);
    const bool ok = !failed_ && std::ferror(file_) == 0;
    std::fclose(file_);
    file_ = nullptr;
    return ok;
}

}  // namespace wav
