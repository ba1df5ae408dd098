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

// Clicks on the level's settings button and then on one of the switches of the settings card.
std::string Switch(const char* which) {
    const std::string y = std::string(which) == "music" ? "585" : "505";
    return "0.3 pointer down 1100 650\n0.35 pointer up 1100 650\n0.8 pointer down 620 " + y +
           "\n0.85 pointer up 620 " + y + "\n";
}

const std::string kRide = "1.0 key down Right\n4.5 key up Right\n2.5 key down Space\n2.6 key up Space\n";

TEST_F(LevelSound, EffectsSwitchedOffStayOffAtTheNextLaunchAndTheMusicPlaysOn) {
    // First launch: switch the effects off on the settings card.
    Record("first", Switch("sounds"), 1.5);
    // Second launch with the same data: the riding and the jump make no sound, the tune plays.
    const ClipSamples riding = Record("riding", kRide, 5, "--dump " + Path("dump.json"));
    const ClipSamples still = Record("still", "", 5);
    EXPECT_EQ(Rms(riding, 0, 5, &still), 0) << "nothing the rider does is heard";
    EXPECT_GT(Rms(riding, 0.5, 4.5), 0.01) << "the tune plays";
    const nlohmann::json dump = nlohmann::json::parse(ReadFile(Path("dump.json")));
    EXPECT_EQ(dump["prefs"]["SoundsEnabled"], 0) << dump["prefs"].dump();
}

TEST_F(LevelSound, MusicSwitchedOffLeavesTheEffects) {
    const ClipSamples withMusic = Record("withMusic", kRide, 5);
    Record("first", Switch("music"), 1.5);
    const ClipSamples withoutMusic = Record("withoutMusic", kRide, 5);
    const ClipSamples stillWithout = Record("stillWithout", "", 5);
    EXPECT_GT(Rms(withoutMusic, 1.5, 2.5, &stillWithout), 0.02) << "the hoofbeats are heard";
    EXPECT_GT(Rms(withoutMusic, 2.5, 2.9, &stillWithout), 0.02) << "and the jump";
    EXPECT_GT(Rms(withMusic, 0.5, 4.5, &withoutMusic), 0.01) << "what is missing is the tune";
    EXPECT_LT(Rms(stillWithout, 0.5, 4.5), 0.5 * Rms(withMusic, 0.5, 4.5, &withoutMusic));
}

TEST_F(LevelSound, AnUnwritableWavFileFailsTheRun) {
    Result r = Run("--headless --scene Level1 --frames 2 --data-dir " + Path("data") + " --audio-wav " +
                   Path("missing/dir/out.wav"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("missing/dir/out.wav"), std::string::npos) << r.err;
}

}  // namespace
