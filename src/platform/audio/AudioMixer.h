#pragma once
// A mixer as a data asset: named groups in a tree (a group's level applies to every group below it),
// each with an optional exposed parameter through which code sets its level in decibels. Sources
// name the group they play through. Levels are authored in decibels; -80 dB and below is silence.
// Being an asset, its levels last across scene loads, like the settings that set them.
#include "platform/DataAsset.h"
#include "platform/Fields.h"

#include <string>
#include <string_view>
#include <vector>

struct AudioMixerGroup {
    std::string name;             // "Music"
    std::string parent;           // "Master"; empty for a root group
    std::string volumeParameter;  // exposed parameter ("MusicVolume"); empty: not exposed
    float volume = 0;             // authored level, dB

    void Describe(Fields& f) {
        f("name", name)("parent", parent)("volumeParameter", volumeParameter)("volume", volume);
    }
};

class AudioMixer : public DataAsset {
    SUNDOWN_ASSET(AudioMixer)

public:
    static constexpr float kSilentDb = -80;
    static constexpr float kMaxDb = 20;

    std::vector<AudioMixerGroup> groups;

    void Describe(Fields& f) override;

    // Sets an exposed parameter (dB, clamped to -80..20). False, with one report, for an unknown one.
    bool SetFloat(std::string_view parameter, float db);
    bool GetFloat(std::string_view parameter, float& db) const;
    // Back to the authored level.
    bool ClearFloat(std::string_view parameter);

    // The linear gain of a group: its level times every level above it. An unknown group (reported
    // once) and an empty name play at 1.
    float GroupGain(std::string_view group) const;
    bool HasGroup(std::string_view group) const { return Find(group) != nullptr; }

    static float DbToLinear(float db);
    static float LinearToDb(float gain);

private:
    const AudioMixerGroup* Find(std::string_view group) const;
    AudioMixerGroup* FindParameter(std::string_view parameter);
    struct Level {
        std::string group;
        float db;
    };
    std::vector<Level> levels_;  // set at run time, by group
    mutable std::vector<std::string> reported_;
    float Db(const AudioMixerGroup& g) const;
};
