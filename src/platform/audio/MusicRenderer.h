#pragma once
// Turns a score into samples. The desktop build renders with FluidSynth and a General MIDI
// SoundFont at run time; a build without FluidSynth (the browser) plays the clips that renderer made
// when the game was built (PrerenderedMusic). Render touches nothing shared, so the clip library
// may run it off the main thread; nothing depends on it doing so.
#include "platform/audio/AudioClip.h"
#include "platform/audio/Score.h"

#include <memory>
#include <string>

class MusicRenderer {
public:
    virtual ~MusicRenderer() = default;
    // Whether Render can work; false with the reason (no SoundFont, no synthesiser in this build).
    virtual bool Available(std::string& why) const = 0;
    // Stereo samples of the whole tune. A looping tune gets the notes that ring past its end folded
    // back onto its start, so the loop has no seam.
    virtual bool Render(const Score& score, int sampleRate, bool loop, ClipSamples& out,
                        std::string& error) const = 0;

    // The build's renderer: FluidSynth with $SUNDOWN_SOUNDFONT, else the TimGM6mb SoundFont; in a
    // build without FluidSynth, the clips rendered when it was built.
    static std::unique_ptr<MusicRenderer> CreateDefault();
};
