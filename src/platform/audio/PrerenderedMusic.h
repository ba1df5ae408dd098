#pragma once
// The music of a build without a synthesiser (the browser): every score's clip was rendered when
// the game was built, by the desktop build's renderer, and packed beside the score as NAME.ogg
// (tools/MusicClips.cpp, cmake/Web.cmake). Reading that clip is the render. The clips are rendered
// as loops, which is how the clip library asks for every score.
#include "platform/audio/MusicRenderer.h"

class PrerenderedMusic : public MusicRenderer {
public:
    bool Available(std::string&) const override { return true; }
    bool Render(const Score& score, int sampleRate, bool loop, ClipSamples& out,
                std::string& error) const override;
};
