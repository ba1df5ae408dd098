#include "platform/animation/AnimationModule.h"

#include "platform/animation/Animator.h"

void AnimationModule::AfterUpdate() {
    const float dt = engine_.clock().deltaTime();
    // By index: an animator's evaluation never adds or removes animators, but stay safe if it does.
    for (std::size_t i = 0; i < animators_.size(); ++i) animators_[i]->Evaluate(dt);
}

void AnimationModule::Add(Animator& a) {
    if (a.moduleIndex_ >= 0) return;
    a.moduleIndex_ = static_cast<int>(animators_.size());
    animators_.push_back(&a);
}

void AnimationModule::Remove(Animator& a) {
    if (a.moduleIndex_ < 0) return;
    const auto i = static_cast<std::size_t>(a.moduleIndex_);
    animators_[i] = animators_.back();
    animators_[i]->moduleIndex_ = static_cast<int>(i);
    animators_.pop_back();
    a.moduleIndex_ = -1;
}
