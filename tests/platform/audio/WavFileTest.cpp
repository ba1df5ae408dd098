/*
 * Checks the WAV code in both directions: samples written to disk by wav::Writer come back through
 * wav::Read, and byte strings built in memory go to wav::Parse. The in-memory files come from Wav,
 * which lays out a minimal header field by field with Le. That lets a case ask for formats,
 * channel counts and rates that the parser must convert or refuse, without keeping sound files
 * beside the tests.
 */
#include "platform/audio/WavFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// Takes the lowest byte first, as WAV stores its numbers: Le(0xC000, 2) is the bytes 00 C0. At
// most 4 bytes may be asked for, since a shift by 32 or more is undefined for a 32-bit value.
std::string Le(std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A WAV file's bytes with the given format and data.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data) {
    // These fields add up to the 16 bytes announced for the chunk. The last three are bytes a
    // second, bytes a frame and bits a sample: mono 16-bit at 44100 Hz gives 88200, 2 and 16.
    const std::string fmt =
        Le(static_cast<std::uint32_t>(format), 2) + Le(static_cast<std::uint32_t>(channels), 2) +
        Le(static_cast<std::uint32_t>(rate), 4) +
        Le(static_cast<std::uint32_t>(rate * channels * bits / 8), 4) +
        Le(static_cast<std::uint32_t>(channels * bits / 8), 2) + Le(static_cast<std::uint32_t>(bits), 2);
    const std::string body = "WAVE" + std::string("fmt ") + Le(16, 4) + fmt + "data" +
                             Le(static_cast<std::uint32_t>(data.size()), 4) + data;
    // The RIFF size counts what follows it, from "WAVE" on, and leaves out the 8 bytes of "RIFF"
    // and the size itself.
    return "RIFF" + Le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

TEST(WavFile, WrittenFilesReadBackSampleForSample) {
    // The process id keeps test processes running side by side from writing the same file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("sundown_wav_roundtrip_" + std::to_string(::getpid()) + ".wav");
    std::string error;
    wav::Writer w;
    ASSERT_TRUE(w.Open(file, 22050, 2, error)) << error;
    const std::int16_t a[] = {0, 1, -1, 32767, -32768, 1234};
    w.Append(a, 6);
    w.Append(a, 4);
    // Append counts single samples, not frames: 6 + 4 = 10 samples over 2 channels are 5 frames.
    EXPECT_EQ(w.framesWritten(), 5u);
    // Closed before reading, so that the file is complete when wav::Read opens it.
    ASSERT_TRUE(w.Close());
    ClipSamples in;
    ASSERT_TRUE(wav::Read(file, in, error)) << error;
    std::filesystem::remove(file);
    EXPECT_EQ(in.sampleRate, 22050);
    EXPECT_EQ(in.channels, 2);
    EXPECT_EQ(in.samples, (std::vector<std::int16_t>{0, 1, -1, 32767, -32768, 1234, 0, 1, -1, 32767}));
}

struct FormatCase {
    const char* name;
    int format, bits;
    // Raw bytes as they stand in the data chunk, lowest byte first.
    std::string data;  // one mono sample
    std::int16_t expected;
};

class SampleFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SampleFormats, ReadAs16Bit) {
    const FormatCase& c = GetParam();
    ClipSamples out;
    std::string error;
    ASSERT_TRUE(wav::Parse(Wav(c.format, 1, 44100, c.bits, c.data), out, error)) << error;
    ASSERT_EQ(out.samples.size(), 1u);
    // One step of slack allows for rounding: the 8-bit 0xC0 lies 64 above the middle of 128, half
    // of full scale, which may come out as 16383 or 16384.
    EXPECT_NEAR(out.samples[0], c.expected, 1);
}

// Wider samples keep their top 16 bits: 0x400000 in 24 bits becomes 0x4000, or 16384. The top bit
// is the sign, so 0xC000 is 49152 - 65536 = -16384.
INSTANTIATE_TEST_SUITE_P(WavFile, SampleFormats,
                         ::testing::Values(FormatCase{"u8", 1, 8, std::string(1, '\xC0'), 16383},
                                           FormatCase{"s16", 1, 16, Le(0xC000, 2), -16384},
                                           FormatCase{"s24", 1, 24, Le(0x400000, 3), 16384},
                                           FormatCase{"s32", 1, 32, Le(0xC0000000u, 4), -16384},
                                           FormatCase{"f32", 3, 32, Le(0x3F000000u, 4), 16384},  // 0.5
                                           FormatCase{"f32over", 3, 32, Le(0x40000000u, 4),
                                                      32767}),  // 2.0 clamps
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::string bytes;
    const char* error;
};

class BadWavs : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadWavs, SayWhatIsWrong) {
    ClipSamples out;
    std::string error;
    EXPECT_FALSE(wav::Parse(GetParam().bytes, out, error));
    EXPECT_EQ(error, GetParam().error);
}

// Cutting the last file to 36 bytes keeps the 12-byte RIFF header and the 24-byte format chunk and
// drops the 8-byte data header, so the chunk is absent rather than empty. The names become part of
// the test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    WavFile, BadWavs,
    ::testing::Values(BadCase{"notRiff", "hello", "not a RIFF WAVE file"},
                      BadCase{"noFormat", "RIFF" + Le(4, 4) + "WAVE", "no format chunk"},
                      BadCase{"adpcm", Wav(2, 1, 44100, 4, "ab"),
                              "unsupported sample format 2 with 4 bits (PCM or 32-bit float only)"},
                      BadCase{"surround", Wav(1, 6, 44100, 16, "abcd"), "6 channels (mono or stereo only)"},
                      BadCase{"rate", Wav(1, 1, 10, 16, "ab"), "sample rate 10 Hz out of range"},
                      BadCase{"noData", Wav(1, 1, 44100, 16, "").substr(0, 36), "no data chunk"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
