// What Level1 sounds like, recorded through the binary with --audio-wav: the mix is rendered in step
// with the game clock, so two runs with the same input give the same samples, and the difference of
// two runs is exactly what one of them did differently.
#include "e2e/SundownRun.h"
#include "platform/audio/WavFile.h"

#include <cmath>
#include <string>

namespace {

class LevelSound : public SundownRun {
protected:
    ClipSamples Record(const std::string& name, const std::string& script, double seconds,
                       const std::string& extra = "") {
        Write(name + ".txt", script);
        Result r = Run("--headless --scene Level1 --seconds " + std::to_string(seconds) + " --input " +
                       Path(name + ".txt") + " --data-dir " + Path("data") + " --audio-wav " +
                       Path(name + ".wav") + " " + extra);
        EXPECT_EQ(r.status, 0) << r.err;
        ClipSamples s;
        std::string error;
        EXPECT_TRUE(wav::Read(Path(name + ".wav"), s, error)) << error;
        return s;
    }
    // RMS over [from, to) seconds, in full-scale units; of a − b when b is given.
    static double Rms(const ClipSamples& a, double from, double to, const ClipSamples* b = nullptr) {
        const auto i0 = static_cast<std::size_t>(from * a.sampleRate) * 2;
        const auto i1 = std::min(a.samples.size(), static_cast<std::size_t>(to * a.sampleRate) * 2);
        double sum = 0;
        for (std::size_t i = i0; i < i1; ++i) {
            const double v = a.samples[i] - (b ? b->samples[i] : 0);
            sum += v * v;
        }
        return i1 > i0 ? std::sqrt(sum / static_cast<double>(i1 - i0)) / 32768.0 : 0;
    }
    static int Peak(const ClipSamples& a) {
        int p = 0;
        for (std::int16_t v : a.samples) p = std::max(p, std::abs(static_cast<int>(v)));
        return p;
    }
};

TEST_F(LevelSound, RidingIsHeardAndTheJumpOnTopOfIt) {
    const std::string ride = "0.5 key down Right\n4.5 key up Right\n";
    const ClipSamples still = Record("still", "", 5);
    const ClipSamples riding = Record("riding", ride, 5);
    const ClipSamples jumping = Record("jumping", ride + "2.5 key down Space\n2.6 key up Space\n", 5);
    ASSERT_EQ(riding.channels, 2);
    ASSERT_EQ(riding.frames(), static_cast<std::size_t>(5 * 44100));
    EXPECT_GT(Rms(still, 0.5, 4.5), 0.01) << "the tune plays";
    // The hoofbeats: what riding adds to standing still.
    EXPECT_GT(Rms(riding, 1.5, 2.5, &still), 0.02);
    // The same input gives the same samples up to the jump, and the jump is heard right after it.
    EXPECT_EQ(Rms(jumping, 0, 2.5, &riding), 0);
    EXPECT_GT(Rms(jumping, 2.5, 2.9, &riding), 0.01);
    for (const ClipSamples* s : {&still, &riding, &jumping}) EXPECT_LT(Peak(*s), 32000) << "nothing clips";
}

TEST_F(LevelSound, AnUnwritableWavFileFailsTheRun) {
    Result r = Run("--headless --scene Level1 --frames 2 --data-dir " + Path("data") + " --audio-wav " +
                   Path("missing/dir/out.wav"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("missing/dir/out.wav"), std::string::npos) << r.err;
}

}  // namespace
