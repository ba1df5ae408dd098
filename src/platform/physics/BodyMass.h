#pragma once
// A body's mass is its own (set, or 1), never its shapes' area; the solid shapes only place the
// centre of mass and give the rotational inertia its shape, scaled to that mass.
#include <box2d/b2_body.h>

b2MassData BodyMassData(const b2Body& body, float mass);
