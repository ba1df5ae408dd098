#include "platform/physics/BodyMass.h"

#include <box2d/b2_fixture.h>

#include <algorithm>

b2MassData BodyMassData(const b2Body& body, float mass) {
    float area = 0, inertia = 0;
    b2Vec2 center(0, 0);
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor()) continue;
        b2MassData md;
        f->GetShape()->ComputeMass(&md, 1.0f);
        area += md.mass;
        center += md.mass * md.center;
        inertia += md.I;
    }
    b2MassData md;
    md.mass = mass;
    if (area > 0) {
        center = (1.0f / area) * center;
        const float c2 = b2Dot(center, center);
        float aroundCenter = (inertia - area * c2) * (mass / area);
        // Box2D subtracts m * c^2 again; keep the difference clear of float cancellation.
        aroundCenter = std::max(aroundCenter, 1e-5f * mass * c2 + 1e-12f);
        md.center = center;
        md.I = aroundCenter + mass * c2;
    } else {
        md.center.SetZero();
        md.I = mass * (1.0f / 6.0f);  // a unit square's, so a body without shapes can still turn
    }
    return md;
}
