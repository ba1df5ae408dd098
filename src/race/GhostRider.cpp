/*
 * Loads the level's best run once, builds a tree of sprite objects from its ghost track and moves
 * that tree to the pose the track holds for the timer's present time. Start does the loading when
 * ghosts are on; otherwise SetGhostsEnabled does it the first time they are switched on. LoadTrack
 * fills the track, Build turns its nodes into ghostNodes in the same order, and LateUpdate matches
 * poses to objects by that shared index.
 */
#include "race/GhostRider.h"

#include "platform/Fields.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/TypeRegistry.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Toggle.h"
#include "race/BestRuns.h"
#include "race/RaceTimer.h"

#include <fmt/format.h>

SUNDOWN_REGISTER_COMPONENT(GhostRider);

void GhostRider::Describe(Fields& f) {
    f("raceTimer", raceTimer)("ghostToggle", ghostToggle)("ghostColor", ghostColor)("sortingOffset",
                                                                                    sortingOffset);
    f("ghostFinished", ghostFinished, FieldUse::State);
    f.Property("hasGhost", HasGhost()).Property("ghostsEnabled", GhostsEnabled());
    f.Operation("SetGhostsEnabled", std::function<void(bool)>([this](bool on) { SetGhostsEnabled(on); }));
}

bool GhostRider::GhostsEnabled() { return Preferences::Shared().GetInt(PrefKey, 1) == 1; }

void GhostRider::Awake() {
    if (!raceTimer)
        if (const SceneManager* scenes = SceneManager::Current())
            raceTimer = scenes->FindObjectOfType<RaceTimer>();
    // Without notifying, as the toggle's changes lead to SetGhostsEnabled, which would write back
    // the setting just read.
    if (ghostToggle) ghostToggle->SetIsOnWithoutNotify(GhostsEnabled());
}

void GhostRider::Start() {
    if (GhostsEnabled() && LoadTrack()) Build();
}

void GhostRider::SetGhostsEnabled(bool enabled) {
    Preferences& prefs = Preferences::Shared();
    prefs.SetInt(PrefKey, enabled ? 1 : 0);
    prefs.Save();
    if (ghostToggle && ghostToggle->isOn() != enabled) ghostToggle->SetIsOnWithoutNotify(enabled);
    // Switched on in mid-run, the ghost joins at the timer's present time; after a failed attempt
    // trackLoaded keeps the file from being read again.
    if (enabled && !ghostRoot && !trackLoaded && LoadTrack()) Build();
    // Decided after Build, whose LateUpdate may already have found the run over: then the ghost
    // stays hidden.
    if (ghostRoot) ghostRoot->SetActive(enabled && !ghostFinished);
}

bool GhostRider::LoadTrack() {
    trackLoaded = true;  // one attempt a level, so a broken file warns once
    const std::string level = gameObject().scene().name();
    InputRecording run;
    std::string error;
    if (!BestRuns::Load(level, run, error)) {
        if (!error.empty())
            Log::Warning(fmt::format("GhostRider: {}; no ghost this time.", error), &gameObject());
        return false;
    }
    const std::string file = BestRuns::File(level).string();
    const SceneManager* scenes = SceneManager::Current();
    // Without a content library there is no version to compare, and the recording is used as it
    // is.
    if (const ContentLibrary* content = scenes ? scenes->content() : nullptr;
        content && run.contentVersion != content->ContentVersion(level)) {
        Log::Warning(
            fmt::format("GhostRider: {}: recorded with other content; no ghost until a new best.", file),
            &gameObject());
        return false;
    }
    const auto section = run.sections.find(BestRuns::kSection);
    if (section == run.sections.end() || !GhostTrack::Decode(section->second, track, error)) {
        Log::Warning(fmt::format("GhostRider: {}: {}; no ghost this time.", file,
                                 section == run.sections.end() ? "no ghost track" : error),
                     &gameObject());
        return false;
    }
    // A track may decode with nodes but no samples, which leaves no pose to show.
    return track.samples() > 0;
}

void GhostRider::Build() {
    Scene& scene = gameObject().scene();
    const std::vector<GhostTrack::Node>& nodes = track.nodes();
    ghostNodes.clear();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const GhostTrack::Node& n = nodes[i];
        // Decode accepts only parents that come before their children, so the parent's object is
        // already in ghostNodes.
        Transform* parent =
            n.parent >= 0 ? &ghostNodes[static_cast<std::size_t>(n.parent)]->transform() : nullptr;
        SceneObject* o = scene.CreateObject(i == 0 ? "Ghost" : n.name, parent);
        if (n.hasSprite) {
            auto* sprite = o->AddComponent<SpriteRenderer>();
            sprite->sprite = n.sprite;
            sprite->sortingLayer = n.sortingLayer;
            sprite->sortingOrder = n.sortingOrder + sortingOffset;
            sprite->flipX = n.flipX;
            sprite->flipY = n.flipY;
            sprite->color = n.color * ghostColor;
        }
        ghostNodes.push_back(o);
    }
    // Decode refuses a track without nodes, so there is a first one.
    ghostRoot = ghostNodes.front();
    LateUpdate();  // in place before the first frame is drawn
}

void GhostRider::LateUpdate() {
    // A ghost switched off isn't moved and can't finish; switched on again, it takes its place
    // from the timer rather than from where it stopped.
    if (!ghostRoot || ghostFinished || !ghostRoot->activeSelf()) return;
    const float t = raceTimer ? raceTimer->Elapsed() : 0.0f;
    if (t > track.duration()) {
        // Its run is over: it crossed the line there.
        ghostFinished = true;
        ghostRoot->SetActive(false);
        return;
    }
    track.Sample(t, poses);
    for (std::size_t i = 0; i < ghostNodes.size(); ++i) {
        Transform& tr = ghostNodes[i]->transform();
        const GhostTrack::Pose& p = poses[i];
        const float z = track.nodes()[i].z;
        // The root's pose is in world space, the others' in their parent's. The root's active flag
        // is not applied, because the setting and the end of the run decide whether it shows.
        if (i == 0) tr.SetPositionAndRotation({p.position.x, p.position.y, z}, p.rotation);
        else {
            tr.SetLocalPosition({p.position.x, p.position.y, z});
            tr.SetLocalRotation(p.rotation);
            ghostNodes[i]->SetActive(p.active);
        }
        tr.SetLocalScale({p.scale.x, p.scale.y, 1});
    }
}
