#pragma once
// One sound as the content describes it: a small value record, copied wherever it is used (rider
// sounds, weapon sounds).
#include "platform/Fields.h"

#include <string>

struct AudioDetail {
    std::string clip;          // the clip's content name; empty: no clip, and playing the detail does nothing
    float volume = 0;          // volume scale of a one-shot, volume of a looped sound
    bool RandomPitch = false;  // carried with the content; nothing consults it
    float pitch = 0;           // pitch of a looped sound (one-shots keep the effect source's pitch)

    bool HasClip() const { return !clip.empty(); }

    void Describe(Fields& f) {
        f("clip", clip)("volume", volume)("RandomPitch", RandomPitch)("pitch", pitch);
    }
};
