/*
 * Reuses projectile copies, with an object's own active flag telling whether it is free. Warm
 * fills the pool with inactive copies, and Take wakes one, replacing destroyed ones as it meets
 * them. A projectile returns simply by being deactivated, so there is no call to give it back.
 */
#include "combat/ProjectilePool.h"

#include "combat/ProjectileHandler.h"
#include "platform/SceneObject.h"
#include "platform/content/SceneManager.h"

// The lifetime is tested first because the object pointer may be read only while it hasn't
// expired.
bool ProjectilePool::Usable(const Copy& c) { return !c.alive.expired() && !c.object->IsDestroyed(); }

SceneObject* ProjectilePool::Make() {
    SceneManager* scenes = SceneManager::Current();
    if (!scenes || !template_) return nullptr;
    SceneObject* o = scenes->Instantiate(template_, Vec3{}, 0);
    if (o) o->SetActive(false);
    return o;
}

void ProjectilePool::Warm(const ObjectTemplate* tpl, int count) {
    template_ = tpl;
    copies_.clear();
    next_ = 0;
    if (!tpl) return;
    copies_.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        if (SceneObject* o = Make()) copies_.push_back({o, o->Lifetime()});
}

// Returns null only without a template or when a needed copy can't be made.
SceneObject* ProjectilePool::Take(Vec3 position) {
    if (!template_) return nullptr;
    SceneObject* found = nullptr;
    const std::size_t n = copies_.size();
    for (std::size_t k = 0; k < n && !found; ++k) {
        // The search starts after the last copy handed out and wraps round: with 8 copies and
        // next_ at 6 it tries 6, 7, then 0 to 5.
        const std::size_t i = (next_ + k) % n;
        Copy& c = copies_[i];
        if (!Usable(c)) {
            // Gone with a host it was stuck in: a fresh copy takes its place.
            SceneObject* o = Make();
            if (!o) continue;
            c = {o, o->Lifetime()};
        }
        if (!c.object->activeSelf()) {
            found = c.object;
            next_ = (i + 1) % n;
        }
    }
    if (!found) {
        found = Make();
        if (!found) return nullptr;
        copies_.push_back({found, found->Lifetime()});
        next_ = 0;
    }
    // Reset while still inactive and before placing, since the reset detaches it from any former
    // host.
    if (ProjectileHandler* p = found->GetComponent<ProjectileHandler>()) p->ResetForReuse();
    found->transform().SetPositionAndRotation(position, 0);
    found->SetActive(true);
    return found;
}

std::size_t ProjectilePool::InUse() const {
    std::size_t n = 0;
    for (const Copy& c : copies_)
        if (Usable(c) && c.object->activeSelf()) ++n;
    return n;
}
