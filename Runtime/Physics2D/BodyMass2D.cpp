/*
 * Replaces the mass that Box2D worked out for a dynamic body. One walk over the fixtures sums
 * mass, weighted centre and inertia, and a single b2MassData then carries the chosen mass with
 * them. It has to run after the last fixture change, because Box2D recomputes the mass itself when
 * fixtures are added or destroyed.
 */
#include "Runtime/Physics2D/BodyMass2D.h"

#include <algorithm>
#include <cfloat>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

void ApplyBodyMassRule(b2Body& body, bool useAutoMass, float& mass)
{
    if (body.GetType() != b2_dynamicBody)
        return;  // Box2D keeps static and kinematic bodies massless
    b2MassData data;
    float shapesMass = 0.0f;
    float shapesInertia = 0.0f;
    b2Vec2 weighted(0.0f, 0.0f);
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        // Box2D's own ResetMassData counts sensors, so its result can differ from this sum.
        if (fixture->GetDensity() == 0.0f || fixture->IsSensor())
            continue;
        b2MassData shape;
        fixture->GetMassData(&shape);
        shapesMass += shape.mass;
        weighted += shape.mass * shape.center;
        shapesInertia += shape.I;
    }
    const b2Vec2 centre = shapesMass > 0.0f ? (1.0f / shapesMass) * weighted : b2Vec2(0.0f, 0.0f);
    if (useAutoMass)
        mass = std::clamp(shapesMass > 0.0f ? shapesMass : 1.0f, kMinimumBodyMass, kMaximumBodyMass);
    data.mass = mass;
    data.center = centre;
    if (body.IsFixedRotation())
        data.I = 0.0f;
    else if (shapesInertia > 0.0f)
    {
        // Box2D's mass data holds the inertia about the body origin; the scaled inertia about
        // the centre is moved back there.
        const float aboutCentre = std::max(shapesInertia - shapesMass * b2Dot(centre, centre), FLT_EPSILON);
        // With shapes of mass 2 and inertia 4 about a centre at distance 1, a mass of 6 gives 6 *
        // 4 / 2 + 6 = 18.
        data.I = mass * aboutCentre / shapesMass + mass * b2Dot(centre, centre);
    }
    else
        data.I = 1.0f + mass * b2Dot(centre, centre);
    body.SetMassData(&data);
}
