/*
 * Connects the audio controls to the preference store and the sound output. Awake closes the
 * panel, binds the buttons, loads the stored choices and only then binds the toggles and sliders.
 * From there a control's event runs a setter, which stores the choice, saves, and calls ApplyMusic
 * or ApplySounds. Those combine the switch and the level into one mixer value and mute or unmute
 * the listed sources. OnDestroy takes the listeners off the controls that still exist.
 */
#include "screens/AudioSettingsPanel.h"

#include "platform/Fields.h"
#include "platform/Preferences.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

#include <algorithm>
#include <cmath>

SUNDOWN_REGISTER_COMPONENT(AudioSettingsPanel);

namespace {

// A code-built listener that knows its owner, so it can be taken off again.
AuthoredEvent::Call Listener(const Component& owner, ::Operation op) {
    AuthoredEvent::Call c;
    c.bound = std::move(op);
    // The owner's lifetime token doubles as the listener's identity, which RemoveListeners
    // compares.
    c.receiver = owner.Lifetime();
    c.guarded = true;
    return c;
}

void RemoveListeners(AuthoredEvent& e, const Component& owner) {
    const std::weak_ptr<const void> me = owner.Lifetime();
    std::erase_if(e.calls, [&](const AuthoredEvent::Call& c) {
        // Two weak pointers share an owner when neither orders before the other. This needs no
        // lock and holds even for an expired token. The guarded test leaves calls built without an
        // owner in place.
        return c.guarded && !c.receiver.owner_before(me) && !me.owner_before(c.receiver);
    });
}

// An argument of another type reads as false here and as 0 in FloatOf, where std::get alone would
// throw.
bool BoolOf(const OperationArg& a) { return std::holds_alternative<bool>(a) && std::get<bool>(a); }
float FloatOf(const OperationArg& a) { return std::holds_alternative<float>(a) ? std::get<float>(a) : 0.0f; }

// Keeps levels within 0..1: 1.7 becomes 1 and -0.2 becomes 0, while NaN or infinity falls back to
// full volume.
float Level(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

}  // namespace

void AudioSettingsPanel::Bind(Component* control, AuthoredEvent& event, ::Operation op) {
    if (!control) return;
    event.calls.push_back(Listener(*this, std::move(op)));
    // The event lives inside its control, so the stored pointer may be used only while the
    // control's token has not expired.
    bindings_.push_back({&event, control->Lifetime()});
}

void AudioSettingsPanel::Awake() {
    if (settingsPanel) settingsPanel->SetActive(false);
    if (settingsButton)
        Bind(settingsButton, settingsButton->onClick, [this](const OperationArg&) { OpenSettings(); });
    if (closeButton)
        Bind(closeButton, closeButton->onClick, [this](const OperationArg&) { CloseSettings(); });
    LoadSettings();
    if (musicToggle)
        Bind(musicToggle, musicToggle->onValueChanged,
             [this](const OperationArg& a) { SetMusicEnabled(BoolOf(a)); });
    if (soundsToggle)
        Bind(soundsToggle, soundsToggle->onValueChanged,
             [this](const OperationArg& a) { SetSoundsEnabled(BoolOf(a)); });
    if (musicVolumeSlider)
        Bind(musicVolumeSlider, musicVolumeSlider->onValueChanged,
             [this](const OperationArg& a) { SetMusicVolume(FloatOf(a)); });
    if (soundsVolumeSlider)
        Bind(soundsVolumeSlider, soundsVolumeSlider->onValueChanged,
             [this](const OperationArg& a) { SetSoundsVolume(FloatOf(a)); });
}

void AudioSettingsPanel::OnDestroy() {
    // A control destroyed first (a scene unloading) took its event, and our listener, with it.
    for (auto& [event, control] : bindings_)
        if (!control.expired()) RemoveListeners(*event, *this);
    bindings_.clear();
}

void AudioSettingsPanel::LoadSettings() {
    const Preferences& prefs = Preferences::Shared();
    // An absent key counts as on; a stored number other than 1 counts as off.
    musicOn_ = prefs.GetInt(MusicPrefKey, 1) == 1;
    soundsOn_ = prefs.GetInt(SoundsPrefKey, 1) == 1;
    musicLevel_ = Level(prefs.GetFloat(MusicVolumePrefKey, 1));
    soundsLevel_ = Level(prefs.GetFloat(SoundsVolumePrefKey, 1));
    // Set without notifying, so that loading does not run value listeners and write the same
    // preferences back.
    if (musicToggle) musicToggle->SetIsOnWithoutNotify(musicOn_);
    if (soundsToggle) soundsToggle->SetIsOnWithoutNotify(soundsOn_);
    if (musicVolumeSlider) musicVolumeSlider->SetValueWithoutNotify(musicLevel_);
    if (soundsVolumeSlider) soundsVolumeSlider->SetValueWithoutNotify(soundsLevel_);
    // Applied after the levels are read, because ApplyMusic and ApplySounds take them from the
    // members.
    ApplyMusic(musicOn_);
    ApplySounds(soundsOn_);
}

void AudioSettingsPanel::OpenSettings() {
    if (settingsPanel) settingsPanel->SetActive(true);
}

void AudioSettingsPanel::CloseSettings() {
    if (settingsPanel) settingsPanel->SetActive(false);
}

void AudioSettingsPanel::SetMusicEnabled(bool enabled) {
    Preferences& prefs = Preferences::Shared();
    prefs.SetInt(MusicPrefKey, enabled ? 1 : 0);
    prefs.Save();
    ApplyMusic(enabled);
}

void AudioSettingsPanel::SetSoundsEnabled(bool enabled) {
    Preferences& prefs = Preferences::Shared();
    prefs.SetInt(SoundsPrefKey, enabled ? 1 : 0);
    prefs.Save();
    ApplySounds(enabled);
}

void AudioSettingsPanel::SetMusicVolume(float level) {
    // Cleaned before it is stored, so the preference and the mixer work from the same value within
    // 0..1.
    musicLevel_ = Level(level);
    Preferences& prefs = Preferences::Shared();
    prefs.SetFloat(MusicVolumePrefKey, musicLevel_);
    prefs.Save();
    // Passes the current switch on, so moving the slider while music is off stores the new level
    // but keeps the mixer at the muted value. Switching music on later uses that level.
    ApplyMusic(musicOn_);
}

void AudioSettingsPanel::SetSoundsVolume(float level) {
    soundsLevel_ = Level(level);
    Preferences& prefs = Preferences::Shared();
    prefs.SetFloat(SoundsVolumePrefKey, soundsLevel_);
    prefs.Save();
    ApplySounds(soundsOn_);
}

// Off gives mutedVolumeDb whatever the level. With the defaults 0 and -80, a level worth -6 dB
// gives -6, and one worth -90 dB stops at -80. The floor also catches a level of 0, whose
// logarithm has no finite value.
float AudioSettingsPanel::LevelDb(bool enabled, float level) const {
    if (!enabled) return mutedVolumeDb;
    // At full volume exactly the enabled level; below it, the slider's share in decibels.
    return level >= 1 ? enabledVolumeDb
                      : std::max(mutedVolumeDb, enabledVolumeDb + AudioMixer::LinearToDb(level));
}

void AudioSettingsPanel::ApplyMusic(bool enabled) {
    musicOn_ = enabled;
    if (audioMixer) audioMixer->SetFloat(musicVolumeParameter, LevelDb(enabled, musicLevel_));
    // Sources receive only the switch; the slider's level goes to the mixer parameter alone.
    for (AudioSource* s : musicSources)
        if (s) s->mute = !enabled;
}

void AudioSettingsPanel::ApplySounds(bool enabled) {
    // Remembered for SetSoundsVolume, which reapplies the switch together with a new level.
    soundsOn_ = enabled;
    if (audioMixer) audioMixer->SetFloat(soundsVolumeParameter, LevelDb(enabled, soundsLevel_));
    for (AudioSource* s : soundSources)
        if (s) s->mute = !enabled;
}

void AudioSettingsPanel::Describe(Fields& f) {
    f("settingsButton", settingsButton)("closeButton", closeButton)("settingsPanel", settingsPanel);
    f("musicToggle", musicToggle)("soundsToggle", soundsToggle)("audioMixer", audioMixer);
    f("musicVolumeParameter", musicVolumeParameter)("soundsVolumeParameter", soundsVolumeParameter);
    f("musicSources", musicSources)("soundSources", soundSources);
    f("enabledVolumeDb", enabledVolumeDb)("mutedVolumeDb", mutedVolumeDb);
    f("musicVolumeSlider", musicVolumeSlider)("soundsVolumeSlider", soundsVolumeSlider);
    // Only opening and closing are offered as operations; the controls reach the setters through
    // the listeners bound in Awake.
    f.Operation("OpenSettings", [this] { OpenSettings(); }).Operation("CloseSettings", [this] {
        CloseSettings();
    });
}
