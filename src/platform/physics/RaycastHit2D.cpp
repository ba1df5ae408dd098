/*
 * Finds a hit's body and transform through its collider; an empty hit gives null.
 */
#include "platform/physics/RaycastHit2D.h"

#include "platform/physics/Collider2D.h"

Rigidbody2D* RaycastHit2D::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

Transform* RaycastHit2D::transform() const { return collider ? &collider->reportedTransform() : nullptr; }
