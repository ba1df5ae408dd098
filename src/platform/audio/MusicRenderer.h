#pragma once
// Turns a score into samples. The desktop build renders with FluidSynth and a General MIDI
// SoundFont at run time; a build without FluidSynth (the browser) plays the clips that renderer made
// when the game was built (PrerenderedMusic). Render touches nothing shared, so the clip library
// may run it off the main thread; nothing depends on it doing so.
#include "platform/audio/AudioClip.h"
#include "platform/audio/Score.h"

#include <atomic>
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

    // Asks a render under way, on any thread, to stop soon and fail: quitting the game does not
    // wait for a tune nobody will hear.
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }

protected:
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
};
