#pragma once
// A tune as text, rendered to a clip by a MusicRenderer. The format, line by line (`#` at the start
// of a word starts a comment):
//
//   tempo 72                                  quarter-note beats per minute (default 100)
//   track lead program 22 volume 100 pan 70 velocity 90 reverb 40
//                                             a new part on its own MIDI channel: General MIDI
//                                             program 0..127 (22 harmonica, 25 steel guitar...);
//                                             volume, pan, velocity and reverb send 0..127
//   E4:1.5 F#4:0.5 [E3 G3 B3]:2 r:1           notes of the current track, one after another: a
//                                             note (C..B, # or b, octave -1..9), a chord in
//                                             brackets, or r for a rest; :N lasts N beats (default 1)
//   x4 E2:0.5 B2:0.5 E3:0.5 B2:0.5            x<count> first plays the line that many times
//
// Every track starts at beat 0; the tune lasts as long as its longest track.
#include <filesystem>
#include <string>
#include <vector>

struct ScoreNote {
    double start = 0;       // beats from the start of the tune
    double beats = 1;       // how long it is held
    std::vector<int> keys;  // MIDI key numbers; several for a chord
};

struct ScoreTrack {
    std::string name;
    int channel = 0;
    int program = 0;
    int volume = 100;
    int pan = 64;
    int velocity = 90;
    int reverb = 40;
    std::vector<ScoreNote> notes;
    double beats = 0;  // where the track ends
};

struct Score {
    double tempo = 100;
    std::vector<ScoreTrack> tracks;
    std::filesystem::path file;  // where it was read from; set by the reader (Parse sees only the text)

    double beats() const;
    double seconds() const { return beats() * 60.0 / tempo; }
    double SecondsAt(double beat) const { return beat * 60.0 / tempo; }

    // False with `error` naming the line and what is wrong with it.
    static bool Parse(const std::string& text, Score& out, std::string& error);
    // A note name (C4, F#3, Bb2) as a MIDI key; -1 when it is not one.
    static int KeyOf(const std::string& name);
};
