// The game's synthesised sounds: the same samples on every run, never clipped, and audible.
#include "platform/audio/ClipLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The names also become the test name suffixes below, so each must be unique and use only letters,
// digits and underscores.
const std::vector<std::string> kGameSounds = {
    "hoof_walk",      "hoof_run",    "horse_snort",  "horse_nicker", "horse_whinny",
    "jump_grunt",     "land_thud",   "dash_whoosh",  "horse_hurt",   "bow_draw",
    "bow_twang",      "arrow_thunk", "sword_swish",  "sword_clang",  "pickup_health",
    "pickup_stamina", "pickup_ammo", "win_flourish", "lose_sting",   "ui_click"};

TEST(GameSounds, EveryOneIsDefined) {
    for (const std::string& name : kGameSounds) EXPECT_TRUE(ClipLibrary::Instance().IsDefined(name)) << name;
}

class GameSound : public ::testing::TestWithParam<std::string> {};

TEST_P(GameSound, IsDeterministicUnclippedAndAudible) {
    ClipLibrary& lib = ClipLibrary::Instance();
    AudioClip* clip = lib.Get(GetParam());
    ASSERT_NE(clip, nullptr);
    // A copy, so the comparison below can't end up looking at the same buffer twice.
    const std::vector<std::int16_t> first = clip->data.samples;
    ClipSamples again;
    ASSERT_TRUE(lib.Synthesise(GetParam(), again));
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print thousands of samples.
    EXPECT_TRUE(again.samples == first) << "made again, the samples are the same";
    ASSERT_GT(first.size(), 0u);
    int peak = 0;
    double energy = 0;
    for (std::int16_t v : first) {
        // Widened to int first, as the magnitude of -32768 doesn't fit in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(v)));
        energy += static_cast<double>(v) * v;
    }
    // Scaled so that full scale is 1; the floor of 0.01 is then about 328 in sample units. It
    // catches a clip that has one loud click but is otherwise almost silent, which the peak check
    // would pass.
    const double rms = std::sqrt(energy / static_cast<double>(first.size())) / 32768.0;
    EXPECT_LT(peak, 32767 * 0.95) << "peaks stay below full scale";
    EXPECT_GT(peak, 32767 * 0.3) << "and reach a useful level";
    EXPECT_GT(rms, 0.01);
    EXPECT_GT(clip->length, 0.03f);
    EXPECT_LT(clip->length, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(GameSounds, GameSound, ::testing::ValuesIn(kGameSounds),
                         [](const auto& info) { return info.param; });

}  // namespace
