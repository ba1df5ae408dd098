/*
 * Works out how loud a mixer group plays. Levels set at run time sit in levels_ under the group's
 * name, apart from the authored groups, and Db prefers them to the authored volume. SetFloat and
 * ClearFloat reach a group through its exposed parameter, while GroupGain finds it by name and
 * multiplies the levels up its chain of parents.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/Log.h"
#include "platform/TypeRegistry.h"

#include <algorithm>
#include <cmath>

SUNDOWN_REGISTER_ASSET(AudioMixer);

void AudioMixer::Describe(Fields& f) { f("groups", groups); }

float AudioMixer::DbToLinear(float db) {
    // The negated test also catches NaN, which compares false and so gives silence. Above the
    // floor, -20 dB gives 0.1, and the cap of 20 dB gives 10.
    if (!(db > kSilentDb)) return 0;
    return std::pow(10.0f, std::min(db, kMaxDb) / 20.0f);
}

float AudioMixer::LinearToDb(float gain) {
    if (!(gain > 0)) return kSilentDb;
    return std::clamp(20.0f * std::log10(gain), kSilentDb, kMaxDb);
}

const AudioMixerGroup* AudioMixer::Find(std::string_view group) const {
    for (const AudioMixerGroup& g : groups)
        if (g.name == group) return &g;
    return nullptr;
}

AudioMixerGroup* AudioMixer::FindParameter(std::string_view parameter) {
    // An empty volumeParameter marks a group that is not exposed, so an empty query would
    // otherwise match the first such group.
    if (parameter.empty()) return nullptr;
    for (AudioMixerGroup& g : groups)
        if (g.volumeParameter == parameter) return &g;
    return nullptr;
}

float AudioMixer::Db(const AudioMixerGroup& g) const {
    for (const Level& l : levels_)
        if (l.group == g.name) return l.db;
    return g.volume;
}

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
    AudioMixerGroup* g = FindParameter(parameter);
    if (!g) {
        const std::string key(parameter);
        if (std::find(reported_.begin(), reported_.end(), key) == reported_.end()) {
            reported_.push_back(key);
            Log::Warningf("AudioMixer {}: no exposed parameter '{}'.", name, key);
        }
        return false;
    }
    // NaN and either infinity become silence; finite values are clamped, so 35 is stored as 20.
    db = std::isfinite(db) ? std::clamp(db, kSilentDb, kMaxDb) : kSilentDb;
    for (Level& l : levels_)
        if (l.group == g->name) {
            l.db = db;
            return true;
        }
    levels_.push_back({g->name, db});
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& db) const {
    for (const AudioMixerGroup& g : groups)
        if (!parameter.empty() && g.volumeParameter == parameter) {
            db = Db(g);
            return true;
        }
    return false;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
    AudioMixerGroup* g = FindParameter(parameter);
    if (!g) return false;
    std::erase_if(levels_, [&](const Level& l) { return l.group == g->name; });
    return true;
}

float AudioMixer::GroupGain(std::string_view group) const {
    if (group.empty()) return 1;
    const AudioMixerGroup* g = Find(group);
    if (!g) {
        const std::string key(group);
        if (std::find(reported_.begin(), reported_.end(), key) == reported_.end()) {
            reported_.push_back(key);
            Log::Warningf("AudioMixer {}: no group '{}'; its sources play unmixed.", name, key);
        }
        return 1;
    }
    float gain = 1;
    // Walk up to the root; a cycle in the content stops after as many steps as there are groups.
    for (std::size_t steps = 0; g && steps <= groups.size(); ++steps) {
        // With Music at -6 dB under Master at -6 dB the gain is about 0.5 × 0.5 = 0.25. A silent
        // group anywhere on the way makes the product 0.
        gain *= DbToLinear(Db(*g));
        g = g->parent.empty() ? nullptr : Find(g->parent);
    }
    return gain;
}
