#pragma once
// The audio settings screen: a button opens it, another closes it, two toggles switch music and
// sound effects on and off, and (beyond the two switches) two sliders set their volumes. The choices
// live in the preference store and are applied to the mixer's exposed volume parameters in decibels
// and, optionally, straight to audio sources.
#include "platform/AuthoredEvent.h"
#include "platform/Component.h"

#include <memory>
#include <string>
#include <vector>

class Button;
class Toggle;
class Slider;
class AudioMixer;
class AudioSource;
class SceneObject;

class AudioSettingsPanel : public Component {
    SUNDOWN_COMPONENT(AudioSettingsPanel)

public:
    static constexpr const char* MusicPrefKey = "MusicEnabled";
    static constexpr const char* SoundsPrefKey = "SoundsEnabled";
    // The volumes the sliders set, 0..1 (absent: 1), kept beside the switches.
    static constexpr const char* MusicVolumePrefKey = "MusicVolumeLevel";
    static constexpr const char* SoundsVolumePrefKey = "SoundsVolumeLevel";

    Button* settingsButton = nullptr;
    Button* closeButton = nullptr;
    SceneObject* settingsPanel = nullptr;
    Toggle* musicToggle = nullptr;
    Toggle* soundsToggle = nullptr;
    AudioMixer* audioMixer = nullptr;
    std::string musicVolumeParameter = "MusicVolume";
    std::string soundsVolumeParameter = "SoundsVolume";
    std::vector<AudioSource*> musicSources;
    std::vector<AudioSource*> soundSources;
    float enabledVolumeDb = 0;
    float mutedVolumeDb = -80;
    Slider* musicVolumeSlider = nullptr;
    Slider* soundsVolumeSlider = nullptr;

    void LoadSettings();
    void OpenSettings();
    void CloseSettings();
    void SetMusicEnabled(bool enabled);
    void SetSoundsEnabled(bool enabled);
    void ApplyMusic(bool enabled);
    void ApplySounds(bool enabled);
    void SetMusicVolume(float level);
    void SetSoundsVolume(float level);

    void Awake() override;
    void OnDestroy() override;
    void Describe(Fields& f) override;

private:
    float LevelDb(bool enabled, float level) const;
    void Bind(Component* control, AuthoredEvent& event, ::Operation op);

    struct Binding {
        AuthoredEvent* event;
        std::weak_ptr<const void> control;  // expires with the control
    };
    std::vector<Binding> bindings_;
    bool musicOn_ = true, soundsOn_ = true;
    float musicLevel_ = 1, soundsLevel_ = 1;
};
