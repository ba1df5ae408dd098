/*
 * Reads the text of a tune line by line into a Score. Each line loses its comment, is cut into
 * tokens, and is then taken as a tempo, a new track, or notes for the track begun last, so a track
 * line must come before any notes. Note times are kept in beats, and each track's running length
 * tells where its next line starts. The first error ends the parse and leaves the caller's score
 * as it was.
 */
#include "platform/audio/Score.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace {

// The whole string must be used up, so "1.5" passes and "1.5x" fails.
bool ToNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Writes out only on success, so a setting or repeat count keeps its earlier value when the text
// is bad or outside lo..hi.
bool ToInt(const std::string& s, int lo, int hi, int& out) {
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Splits "E4:1.5" / "[E3 G3]:2" tokens; chords may hold spaces, so tokens are cut by brackets too.
std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    for (char c : line) {
        if (c == '[') ++depth;
        // A stray closing bracket leaves the depth at 0; below that, a later chord would be split
        // at its spaces.
        if (c == ']') depth = std::max(0, depth - 1);
        if (std::isspace(static_cast<unsigned char>(c)) && depth == 0) {
            if (!cur.empty()) out.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
}

}  // namespace

// The key is twelve per octave plus the letter's step, with octave -1 starting at 0: C4 is (4 + 1)
// * 12 + 0 = 60, and Bb2 is 36 + 11 - 1 = 46.
int Score::KeyOf(const std::string& name) {
    static constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2) return -1;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return -1;
    int key = kSteps[letter - 'A'];
    std::size_t at = 1;
    if (name[at] == '#') {
        ++key;
        ++at;
    } else if (name[at] == 'b') {
        --key;
        ++at;
    }
    int octave = 0;
    // For "C#" the rest is an empty string, which ToInt refuses, so a note without an octave is no
    // note.
    if (!ToInt(name.substr(at), -1, 9, octave)) return -1;
    const int midi = (octave + 1) * 12 + key;
    // The octave range alone is not enough: G9 is 127, but G#9 would be 128 and Cb-1 would be -1.
    return midi >= 0 && midi <= 127 ? midi : -1;
}

double Score::beats() const {
    double b = 0;
    for (const ScoreTrack& t : tracks) b = std::max(b, t.beats);
    return b;
}

bool Score::Parse(const std::string& text, Score& out, std::string& error) {
    // Built aside and moved to the caller at the end, so a failed parse changes nothing but the
    // error.
    Score s;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    const auto fail = [&](const std::string& what) {
        error = fmt::format("line {}: {}", lineNo, what);
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // A comment starts with a # that does not follow a note letter (F#3 is a note).
        for (std::size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
                line.erase(i);
                break;
            }
        std::vector<std::string> tokens = Tokens(line);
        if (tokens.empty()) continue;
        const std::string& head = tokens[0];
        if (head == "tempo") {
            double t = 0;
            if (tokens.size() != 2 || !ToNumber(tokens[1], t) || t < 20 || t > 400)
                return fail("tempo wants one number of beats per minute, 20 to 400");
            // One tempo holds for the whole tune; a later tempo line replaces an earlier one, even
            // for notes already read.
            s.tempo = t;
            continue;
        }
        if (head == "track") {
            // The word track, the name and whole pairs make an even count: "track lead program 22"
            // is four tokens.
            if (tokens.size() < 2 || tokens.size() % 2 != 0)
                return fail("track wants a name and then pairs of setting and value");
            // Sixteen MIDI channels less the skipped one leave 15: tracks 0 to 8 keep their index,
            // and 9 to 14 take channels 10 to 15.
            if (s.tracks.size() >= 15) return fail("at most 15 tracks");
            ScoreTrack t;
            t.name = tokens[1];
            // Channel 9 is General MIDI's drum kit; melodic tracks skip it.
            t.channel = static_cast<int>(s.tracks.size()) >= 9 ? static_cast<int>(s.tracks.size()) + 1
                                                               : static_cast<int>(s.tracks.size());
            for (std::size_t i = 2; i + 1 < tokens.size(); i += 2) {
                const std::string& key = tokens[i];
                // Points at the field to fill, so one range check serves all the settings; a
                // setting given twice keeps its last value.
                int* target = key == "program"    ? &t.program
                              : key == "volume"   ? &t.volume
                              : key == "pan"      ? &t.pan
                              : key == "velocity" ? &t.velocity
                              : key == "reverb"   ? &t.reverb
                                                  : nullptr;
                if (!target) return fail(fmt::format("unknown track setting '{}'", key));
                if (!ToInt(tokens[i + 1], 0, 127, *target))
                    return fail(
                        fmt::format("{} wants a whole number 0 to 127, not '{}'", key, tokens[i + 1]));
            }
            s.tracks.push_back(std::move(t));
            continue;
        }
        if (s.tracks.empty()) return fail(fmt::format("'{}' before the first track", head));
        ScoreTrack& track = s.tracks.back();
        int repeat = 1;
        std::size_t first = 0;
        // No note name starts with x, so a repeat count cannot be mistaken for one.
        if (head.size() > 1 && head[0] == 'x' && std::isdigit(static_cast<unsigned char>(head[1]))) {
            if (!ToInt(head.substr(1), 1, 64, repeat)) return fail("a repeat is x1 to x64");
            first = 1;
        }
        std::vector<ScoreNote> notes;  // one pass of the line, from beat 0
        double at = 0;
        for (std::size_t i = first; i < tokens.size(); ++i) {
            std::string tok = tokens[i];
            double beats = 1;
            // The search for the length starts at the last closing bracket, so in "[E3 G3]:2" it
            // finds the colon after the chord, and a colon inside a chord is left to fail as a bad
            // note name.
            const std::size_t close = tok.rfind(']');
            if (auto colon = tok.find(':', close == std::string::npos ? 0 : close);
                colon != std::string::npos) {
                if (!ToNumber(tok.substr(colon + 1), beats) || beats <= 0 || beats > 64)
                    return fail(fmt::format("'{}': a length is a number of beats above 0", tokens[i]));
                // From here tok is the bare note, chord or r; messages quote tokens[i] to show
                // what was written.
                tok.erase(colon);
            }
            ScoreNote note;
            note.start = at;
            note.beats = beats;
            if (tok == "r") {
                // a rest: nothing sounds
            } else if (tok.size() >= 2 && tok.front() == '[' && tok.back() == ']') {
                for (const std::string& k : Tokens(tok.substr(1, tok.size() - 2))) {
                    const int key = KeyOf(k);
                    if (key < 0) return fail(fmt::format("'{}' in a chord is not a note like C4 or F#3", k));
                    note.keys.push_back(key);
                }
                if (note.keys.empty()) return fail("an empty chord");
            } else {
                const int key = KeyOf(tok);
                if (key < 0)
                    return fail(fmt::format("'{}' is not a note (C4, F#3, Bb2), a chord or r", tokens[i]));
                note.keys.push_back(key);
            }
            // A rest has no keys and is not stored, but it still moves the time on below.
            if (!note.keys.empty()) notes.push_back(std::move(note));
            at += beats;
        }
        // Each pass is shifted by the track's length so far. With the track at beat 4, "x2 C4 D4"
        // puts notes at 4, 5, 6 and 7 and leaves the track at 8.
        for (int r = 0; r < repeat; ++r) {
            // Taken by copy, because the next pass needs the unshifted starts again.
            for (ScoreNote n : notes) {
                n.start += track.beats;
                track.notes.push_back(std::move(n));
            }
            // Adds the full length of the pass, so a rest at the end of a line delays the next
            // line too.
            track.beats += at;
        }
    }
    // Reached by empty text or one with only tempo lines and comments; no single line is to blame,
    // so no number is given.
    if (s.tracks.empty()) {
        error = "no tracks";
        return false;
    }
    // Replaces the whole score, including its file path, which is empty here; a reader must set
    // file after this call.
    out = std::move(s);
    return true;
}
