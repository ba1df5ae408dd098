#pragma once
// Anything that weapons can hurt: the rider's health and the training targets. Swords and
// projectiles find it among the components of what they hit.
class Transform;

class IDestructible {
public:
    virtual ~IDestructible() = default;
    // `CollidedObject` is what dealt the damage (a projectile passes itself); it may be null, which
    // counts as a hit without a known source (a sword strike).
    virtual void TakeDamage(float damageAmount, Transform* CollidedObject) = 0;
};
