/*
 * Checks how score text becomes notes, at three levels: single note names through KeyOf, whole
 * texts through Score::Parse, and broken texts through the error that Parse hands back. The good
 * scores are followed through to start beats, channels and seconds, so a change in timing or
 * channel numbering shows up here. Each case parses into a fresh Score, and nothing is shared
 * between them.
 */
#include "platform/audio/Score.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KeyCase {
    const char* name;
    int key;
};

class NoteNames : public ::testing::TestWithParam<KeyCase> {};

// KeyOf reports failure as -1, which cannot clash with a key because 0 is itself valid (C-1).
TEST_P(NoteNames, AreMidiKeys) { EXPECT_EQ(Score::KeyOf(GetParam().name), GetParam().key); }

// A key is twelve times the octave plus one, plus the semitone: A4 is 5 * 12 + 9 = 69. G9 gives
// 127, the last MIDI key, so G#9 at 128 is refused, as is C10. A name without an octave is refused
// too, while a small letter is accepted.
INSTANTIATE_TEST_SUITE_P(Score, NoteNames,
                         ::testing::Values(KeyCase{"A4", 69}, KeyCase{"C4", 60}, KeyCase{"C-1", 0},
                                           KeyCase{"G9", 127}, KeyCase{"F#3", 54}, KeyCase{"Bb2", 46},
                                           KeyCase{"G#9", -1}, KeyCase{"H4", -1}, KeyCase{"C", -1},
                                           KeyCase{"C10", -1}, KeyCase{"c4", 60}, KeyCase{"C#", -1}));

TEST(Score, ReadsTracksNotesChordsRestsAndRepeats) {
    Score s;
    std::string error;
    // A note without a length lasts one beat, so the lead runs 1.5 + 0.5 + 1 (the rest) + 2 = 5
    // beats.
    ASSERT_TRUE(
        Score::Parse("# a tune\n"
                     "tempo 120\n"
                     "track lead program 22 volume 90   # harmonica\n"
                     "E4:1.5 F#4:0.5 r [A3 C4 E4]:2\n"
                     "track bass program 32\n"
                     "x3 A1:2\n",
                     s, error))
        << error;
    EXPECT_DOUBLE_EQ(s.tempo, 120);
    ASSERT_EQ(s.tracks.size(), 2u);
    const ScoreTrack& lead = s.tracks[0];
    EXPECT_EQ(lead.program, 22);
    EXPECT_EQ(lead.volume, 90);
    // The text gives no pan, so this is the default.
    EXPECT_EQ(lead.pan, 64);
    ASSERT_EQ(lead.notes.size(), 3u);  // the rest holds no note
    EXPECT_EQ(lead.notes[1].keys, std::vector<int>{66});
    EXPECT_DOUBLE_EQ(lead.notes[1].start, 1.5);
    EXPECT_DOUBLE_EQ(lead.notes[2].start, 3);
    EXPECT_EQ(lead.notes[2].keys, (std::vector<int>{57, 60, 64}));
    EXPECT_DOUBLE_EQ(lead.beats, 5);
    const ScoreTrack& bass = s.tracks[1];
    EXPECT_EQ(bass.channel, 1);
    ASSERT_EQ(bass.notes.size(), 3u);
    // x3 repeats the two-beat A1, giving starts at 0, 2 and 4.
    EXPECT_DOUBLE_EQ(bass.notes[2].start, 4);
    // The longest track sets the length: 6 beats against the lead's 5, and at 120 beats a minute
    // that is 3 seconds.
    EXPECT_DOUBLE_EQ(s.beats(), 6);
    EXPECT_DOUBLE_EQ(s.seconds(), 3);
}

TEST(Score, TracksSkipTheDrumChannel) {
    std::string text;
    for (int i = 0; i < 11; ++i) text += "track t" + std::to_string(i) + "\nC4\n";
    Score s;
    std::string error;
    ASSERT_TRUE(Score::Parse(text, s, error)) << error;
    // Channels count from 0 and the drums have number 9, so the tenth track moves on to 10.
    EXPECT_EQ(s.tracks[8].channel, 8);
    EXPECT_EQ(s.tracks[9].channel, 10);
}

struct BadCase {
    const char* text;
    const char* error;
};

class BadScores : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadScores, NameTheLineAndTheFault) {
    Score s;
    std::string error;
    EXPECT_FALSE(Score::Parse(GetParam().text, s, error));
    // The whole message is compared, so any rewording in the parser must be made in the table
    // below as well.
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Score, BadScores,
    ::testing::Values(
        BadCase{"", "no tracks"}, BadCase{"C4\n", "line 1: 'C4' before the first track"},
        BadCase{"tempo fast\n", "line 1: tempo wants one number of beats per minute, 20 to 400"},
        BadCase{"tempo 5\n", "line 1: tempo wants one number of beats per minute, 20 to 400"},
        BadCase{"track a\nQ4\n", "line 2: 'Q4' is not a note (C4, F#3, Bb2), a chord or r"},
        BadCase{"track a\nC4:0\n", "line 2: 'C4:0': a length is a number of beats above 0"},
        BadCase{"track a\nC4:x\n", "line 2: 'C4:x': a length is a number of beats above 0"},
        BadCase{"track a\n[C4 X]\n", "line 2: 'X' in a chord is not a note like C4 or F#3"},
        BadCase{"track a\n[]\n", "line 2: an empty chord"},
        BadCase{"track a volume 200\n", "line 1: volume wants a whole number 0 to 127, not '200'"},
        BadCase{"track a colour red\n", "line 1: unknown track setting 'colour'"},
        BadCase{"track a program\n", "line 1: track wants a name and then pairs of setting and value"},
        BadCase{"track a\nx0 C4\n", "line 2: a repeat is x1 to x64"}));

}  // namespace
