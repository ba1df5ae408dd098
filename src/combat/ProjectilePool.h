#pragma once
// Copies of one projectile template, made ahead of time and handed out again once deactivated, so a
// shot in a running level costs no allocation. A copy counts as free while it is inactive; copies
// destroyed with something they were stuck in are replaced on demand.
#include "platform/Math.h"

#include <memory>
#include <vector>

class ObjectTemplate;
class SceneObject;

class ProjectilePool {
public:
    // Makes `count` inactive copies of `tpl` (more are made on demand when every copy is in flight).
    void Warm(const ObjectTemplate* tpl, int count);
    // A free copy at `position`, unrotated, active; null without a template.
    SceneObject* Take(Vec3 position);

    const ObjectTemplate* projectileTemplate() const { return template_; }
    std::size_t size() const { return copies_.size(); }
    std::size_t InUse() const;

private:
    struct Copy {
        SceneObject* object = nullptr;
        std::weak_ptr<const void> alive;
    };
    SceneObject* Make();
    static bool Usable(const Copy& c);

    const ObjectTemplate* template_ = nullptr;
    std::vector<Copy> copies_;
    std::size_t next_ = 0;  // where the search for a free copy starts (oldest shots free first)
};
