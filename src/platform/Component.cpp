/*
 * Connects a component to its engine: switching it on or off wakes it or puts it to sleep there,
 * and its timed sequences run in the engine's scheduler under its name as owner.
 */
#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/SceneObject.h"

Component::~Component() {
    // Keeps sequences from outliving their owner.
    if (Scheduler* s = Scheduler::Current()) s->StopAll(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Engine& engine = object_->scene().engine();
    if (on) {
        // While the object is being built, only the flag changes.
        if (!object_->building_) engine.Wake(this);
    } else {
        engine.Sleep(this, false);  // a disabled component's sequences go on running
    }
}

SequenceHandle Component::StartSequence(Sequence s) {
    // Tests the object alone, so a disabled component may still start one.
    if (!object_->activeInHierarchy()) {
        Log::Error(fmt::format("Cannot start a timed sequence on {}: its object is inactive.", TypeName()), object_);
        return {};
    }
    return object_->scene().engine().Sequences().Start(this, std::move(s));
}

void Component::StopSequence(SequenceHandle& h) {
    h.Stop();
    h = {};
}

void Component::StopAllSequences() { object_->scene().engine().Sequences().StopAll(this); }
